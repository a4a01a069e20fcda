/* The version note that every program and library of the project carries:
   an ELF note in the section ".qv_version", named "QvVersion", whose
   description holds NUL-terminated texts: "StringFileInfo", the string
   block "040904b0" (U.S. English, Unicode), then key and value pairs. The
   about boxes read it from the file (FileVersion.h). */

#ifndef QV_VERSION
#error "QV_VERSION must name the project's version"
#endif

__asm__(
    ".pushsection .qv_version,\"a\",@note\n"
    ".balign 4\n"
    ".long 2f - 1f\n"
    ".long 4f - 3f\n"
    ".long 1\n"
    "1: .asciz \"QvVersion\"\n"
    "2: .balign 4\n"
    "3: .asciz \"StringFileInfo\"\n"
    ".asciz \"040904b0\"\n"
    ".asciz \"FileVersion\"\n"
    ".asciz \"" QV_VERSION "\"\n"
    "4: .balign 4\n"
    ".popsection\n");
