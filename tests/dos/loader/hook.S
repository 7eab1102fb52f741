# The loader's INT 16h hook and its EXEC call. The hook runs on the child's
# stack with the child's segments; it switches to the loader's own data and
# a stack of its own before it calls the C++ side, which decides from
# hookAx whether to answer (hookAx, hookZero) or to pass the call on to the
# BIOS (hookChain).

        .code16
        .text

        .globl  KeyHook
KeyHook:
        pushw   %ds
        pushw   %es
        pushal
        movw    %cs, %bx
        movw    %bx, %ds
        movw    %bx, %es
        movw    %ax, hookAx
        movw    %ss, hookSavedSs
        movl    %esp, hookSavedEsp
        movw    %bx, %ss
        movl    $hookStack + 2048, %esp
        sti
        cld
        calll   HandleKeyCall
        cli
        movw    hookSavedSs, %ss
        movl    hookSavedEsp, %esp
        cmpb    $0, hookChain
        jne     .Lchain
        # Frame on the child's stack: pushal (EAX at +28), ES, DS, then the
        # interrupt's IP, CS and FLAGS (+40).
        movw    %sp, %bp
        movw    hookAx, %ax
        movw    %ax, 28(%bp)
        movw    40(%bp), %ax
        andw    $0xffbf, %ax
        cmpb    $0, hookZero
        je      1f
        orw     $0x0040, %ax
1:      movw    %ax, 40(%bp)
        popal
        popw    %es
        popw    %ds
        iret
.Lchain:
        popal
        popw    %es
        popw    %ds
        ljmp    *%cs:oldKeyVector

# uint16_t RunChild(const char* path, void* parameterBlock): INT 21h
# AH=4Bh AL=00h; 0 or the DOS error. DOS may not keep SS:SP or the segment
# registers over EXEC, so they are restored from CS.
        .globl  RunChild
RunChild:
        pushl   %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    20(%esp), %edx
        movl    24(%esp), %ebx
        movl    %esp, %cs:execSavedEsp
        movw    $0x4b00, %ax
        int     $0x21
        cli
        movw    %cs, %cx
        movw    %cx, %ss
        movl    %cs:execSavedEsp, %esp
        sti
        movw    %cx, %ds
        movw    %cx, %es
        jc      1f
        xorw    %ax, %ax
1:      movzwl  %ax, %eax
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        retl

        .bss
        .balign 4
execSavedEsp:
        .long   0
hookSavedEsp:
        .long   0
hookSavedSs:
        .word   0
        .balign 16
hookStack:
        .space  2048

        .section .note.GNU-stack, "", @progbits
