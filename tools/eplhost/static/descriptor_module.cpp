// The static host's way to the descriptor: the library's .fne, loaded as EPL's compiler reads
// it when it compiles a program statically. The Windows loader of eplhost is compiled here under
// another name; static_loader.cpp puts the statically linked functions into what it returns.
#define LoadLibraryModule LoadDescriptorModule
#include "../platform/win32/library_loader_win32.cpp"
