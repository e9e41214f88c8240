/* Adds the certificate of a PEM file to the current user's trusted root
   authorities, so that a test can give a Windows program (Schannel) the
   scratch server's own authority the way a site would. */
#include <windows.h>

#include <wincrypt.h>

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    FILE* file = fopen(argv[1], "rb");
    if (!file)
        return 3;
    static char pem[65536];
    const size_t length = fread(pem, 1, sizeof pem - 1, file);
    fclose(file);
    static BYTE der[65536];
    DWORD derLength = sizeof der;
    if (!CryptStringToBinaryA(pem, (DWORD)length, CRYPT_STRING_BASE64HEADER, der, &derLength, NULL,
                              NULL))
        return 4;
    if (!CertAddEncodedCertificateToSystemStoreA("Root", der, derLength))
        return 5;
    return 0;
}
