// eplhost's command line as the static host's main body: static_entry.cpp calls it from the
// program's own entry point, since no C runtime start-up calls main here.
#define main EplhostMain
#include "../main.cpp"
