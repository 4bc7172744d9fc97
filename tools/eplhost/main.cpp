// eplhost command line (being built).
#include <cstdio>
int main() { std::puts("eplhost"); return 0; }
