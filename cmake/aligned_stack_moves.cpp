// Aligned moves of 32- and 64-byte vectors to and from the stack, written out, for the tests of
// the Windows build's check of its wide kernels. Never run: only disassembled.
void AlignedStackMoves() {
  asm volatile(
      "vmovapd %%ymm0, 0x20(%%rsp)\n\t"
      "vmovaps 0x40(%%rbp), %%zmm1\n\t"
      "vmovdqa64 %%zmm2, (%%rsp)\n\t"
      "vmovdqa 0x60(%%rsp), %%ymm3" ::
          : "memory");
}
