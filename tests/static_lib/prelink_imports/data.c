/* A library object for check_prelink_imports.py that reads a DLL's variable by its plain name,
   as only auto-import could give it. */
extern int SomeData;

int Kept(void) { return SomeData; }
