/* A .COM image: one segment, loaded at offset 100h, the stack on top of
   .bss. DOS loads only the file, so .bss and the stack must be zeroed and
   set up by the start-up code. Linked as ELF (ld collects no garbage
   sections for a binary output), then copied out flat by objcopy. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(_start)

STACK_SIZE = 12K;

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.startup))
    *(.text.unlikely .text.unlikely.*)
    *(.text.startup .text.startup.*)
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .data : {
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
  }
  .bss (NOLOAD) : {
    . = ALIGN(4);
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(4);
    __bss_end = .;
  }
  . = ALIGN(16);
  . += STACK_SIZE;
  __stack_top = .;
  __memory_paragraphs = (__stack_top + 15) / 16;

  /DISCARD/ : {
    *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr)
    *(.fini_array .fini_array.* .dtors)
  }
}

ASSERT(__stack_top <= 0xFFF0, "program, data and stack do not fit in 64 KB")
