// code_page: prints the code page for non-Unicode programs (GetACP), so that a
// test can show which one Wine gives a program under its locale.
#include <windows.h>

#include <cstdio>

int main() {
    std::printf("%u\n", GetACP());
    return 0;
}
