/* Linker script of the pre-link (ld -r) that makes one self-contained COFF object for a foreign
   linker. Every piece lands in one of the four sections every COFF linker knows, so nothing
   depends on section-name grouping ($ suffixes), COMDAT selection or names longer than eight
   characters. Three markers let the object's own set-up do what a start-up would have done:
   the constructor list (called in reverse, as MinGW's start-up does) and the start of the
   DWARF unwind tables, which end with a zero word as crtend.o would end them. */
OUTPUT_FORMAT(pe-i386)
SECTIONS
{
  .text : {
    *(.text) *(SORT(.text$*)) *(.text.*) *(.gnu.linkonce.t.*)
  }
  .data : {
    *(.data) *(.data2) *(SORT(.data$*)) *(.data.*) *(.gnu.linkonce.d.*) KEEP(*(.jcr))
    /* winpthreads' TLS callback pointer, which its code names: kept as plain data that no TLS
       directory lists, so nothing calls it. */
    KEEP(*(.CRT$XLF))
  }
  .rdata : {
    *(.rdata) *(SORT(.rdata$*)) *(.rdata.*) *(.gnu.linkonce.r.*)
    . = ALIGN(4);
    _prisk_static_ctors_begin = .;
    KEEP(*(.ctors)) KEEP(*(.ctor)) KEEP(*(SORT_BY_NAME(.ctors.*)))
    _prisk_static_ctors_end = .;
    KEEP(*(.gcc_except_table)) *(.gcc_except_table.*) *(.gcc_exc)
    . = ALIGN(4);
    _prisk_static_eh_frame = .;
    KEEP(*(.eh_frame)) KEEP(*(.eh_frame$*)) KEEP(*(.eh_frame.*))
    LONG(0)
  }
  .bss : {
    *(.bss) *(SORT(.bss$*)) *(.bss.*) *(COMMON)
  }
  /* Start-up and exit machinery that a foreign linker would not run anyway and the DLL export
     directive of GetNewInf. */
  /DISCARD/ : {
    *(.drectve) *(.dtors) *(.dtor) *(.dtors.*) *(.CRT$*) *(.tls) *(.tls$*)
    *(.note.GNU-stack) *(.gnu.lto_*) *(.debug$S) *(.debug$T) *(.debug$F)
  }
}
