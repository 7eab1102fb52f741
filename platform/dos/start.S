# Start-up of a .COM program. DOS loads the file at offset 100h of one
# segment (CS = DS = ES = SS = the PSP), gives it all free memory and a 16-bit
# SP, and clears nothing. The compiled code addresses the stack through ESP
# and EBP, so the upper half of ESP must be zero.

        .code16
        .section .startup, "ax"
        .globl _start
_start:
        cld
        # Room for the image, .bss and the stack must lie in what DOS gave us
        # (PSP:0002 is the first segment past the block).
        movw    %cs, %ax
        movw    0x0002, %bx
        subw    %ax, %bx
        cmpw    $__memory_paragraphs, %bx
        jb      .Lno_memory

        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorw    %ax, %ax
        rep stosb

        movl    $__stack_top, %esp
        xorl    %ebp, %ebp

        # Give the rest back, so that a child program can be loaded.
        movw    $__memory_paragraphs, %bx
        movb    $0x4a, %ah
        int     $0x21

        fninit
        fldcw   .Lfpu_control

        calll   DosStart
        movb    $0x4c, %ah
        int     $0x21

.Lno_memory:
        movw    $.Lno_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4c08, %ax
        int     $0x21

        .section .rodata.startup, "a"
# Masked exceptions, round to nearest, 53-bit precision: doubles round as
# they do on other hosts instead of in 64-bit extended precision.
.Lfpu_control:
        .word   0x027f
.Lno_memory_text:
        .ascii  "Not enough memory\r\n$"

        .section .note.GNU-stack, "", @progbits
