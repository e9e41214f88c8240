/* Wine's icacls.exe does nothing: this stand-in, put in the test prefix's system32,
   records the arguments of each call on one line of C:\icacls-calls.txt
   (separated by " | ") and succeeds, so that the test can see exactly what
   the installer asks of icacls. */
#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv) {
    FILE* log = _wfopen(L"C:\\icacls-calls.txt", L"a");
    if (!log)
        return 5;
    for (int i = 1; i < argc; ++i)
        fwprintf(log, i > 1 ? L" | %ls" : L"%ls", argv[i]);
    fputws(L"\n", log);
    fclose(log);
    return 0;
}
