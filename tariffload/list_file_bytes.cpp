/*
 * Reads a tariff list file whole into memory and turns away what cannot be a byte-encoded text
 * list. readListBytes checks the path's type and size first, then opens it, and then reads in
 * chunks while watching the size again, because the file may change between these steps.
 * requireByteEncoding works separately on bytes already read: it looks for a byte-order mark, then
 * for the pattern of NUL bytes that wide encodings leave. Each refusal is raised as baza::DbError
 * with the path in its text, so a caller never receives part of a file.
 */
#include "list_file_bytes.h"

#include <baza_data/shown_text.h>

#include <baza_data/db_error.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tariffload {
namespace fs = std::filesystem;

namespace {

using baza::OwnText;
using baza::translate;

[[noreturn]] void cannotRead(const std::string& path, const OwnText& reason) {
    throw baza::DbError(translate("tariffload", "Cannot read the tariff data file %1: %2")
                            .arg(baza::shownText(path))
                            .arg(reason));
}

// A reason in the system's own words.
[[noreturn]] void cannotRead(const std::string& path, const std::string& reason) {
    // The explicit OwnText selects the other overload; passing the string itself would call this
    // function again without end.
    cannotRead(path, OwnText(reason));
}

fs::path fsPath(const std::string& utf8) {
    // Going through std::u8string makes the path read as UTF-8 on every platform; from a plain
    // std::string Windows would use its own code page.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

OwnText kindOf(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return translate("tariffload", "a directory");
    case fs::file_type::fifo:
        return translate("tariffload", "a named pipe (FIFO)");
    case fs::file_type::character:
        return translate("tariffload", "a character device");
    case fs::file_type::block:
        return translate("tariffload", "a block device");
    case fs::file_type::socket:
        return translate("tariffload", "a socket");
    default:
        return translate("tariffload", "not a regular file");
    }
}

[[noreturn]] void notAFile(const std::string& path, fs::file_type type) {
    throw baza::DbError(translate("tariffload", "Tariff data file %1 is %2, not a file; only a "
                                                "regular file is read as a tariff list")
                            .arg(baza::shownText(path))
                            .arg(kindOf(type)));
}

// From 1 MiB (1048576 bytes) on, the size is also given in MiB: 1572864 bytes reads "1572864 bytes
// (1.5 MiB)".
OwnText sizeText(std::uintmax_t bytes) {
    const std::string count = std::to_string(bytes);
    if (bytes < 1024 * 1024)
        return translate("tariffload", "%1 bytes").arg(count);
    char mib[32];
    std::snprintf(mib, sizeof mib, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return translate("tariffload", "%1 bytes (%2 MiB)").arg(count).arg(mib);
}

// The size comes as text because one caller knows the exact number and the other only that the
// limit was passed.
[[noreturn]] void tooLarge(const std::string& path, const OwnText& size) {
    throw baza::DbError(translate("tariffload", "Tariff data file %1 is %2; the 2019 list is "
                                                "about 300 KB (10705 lines), and a file over %3 "
                                                "is not read")
                            .arg(baza::shownText(path))
                            .arg(size)
                            .arg(sizeText(maxListFileSize)));
}

struct FileCloser {
    // Closes the stream and, on POSIX, the descriptor under it. std::unique_ptr does not call this
    // for a null pointer, so a failed open needs no special care.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a file already seen to be a regular one. On POSIX systems the open
// does not wait (a FIFO put in its place meanwhile would block it) and the
// opened file is checked again, so that what is read is what was checked.
File openRegular(const std::string& path) {
#ifdef _WIN32
    File file(_wfopen(fsPath(path).c_str(), L"rb"));
    if (!file)
        cannotRead(path, std::generic_category().message(errno));
    return file;
#else
    // O_NOCTTY keeps a terminal found at this path from becoming the controlling one, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        cannotRead(path, std::generic_category().message(errno));
    struct stat st {};
    // Asks about the open descriptor, not the path, so replacing the file now cannot change the
    // answer.
    if (::fstat(fd, &st) != 0) {
        // Kept aside because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        cannotRead(path, std::generic_category().message(error));
    }
    // Until fdopen succeeds nothing owns the descriptor, so each way out before that closes it by
    // hand before throwing.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        notAFile(path, S_ISDIR(st.st_mode)    ? fs::file_type::directory
                       : S_ISFIFO(st.st_mode) ? fs::file_type::fifo
                       : S_ISCHR(st.st_mode)  ? fs::file_type::character
                       : S_ISBLK(st.st_mode)  ? fs::file_type::block
                       : S_ISSOCK(st.st_mode) ? fs::file_type::socket
                                              : fs::file_type::unknown);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    File file(::fdopen(fd, "rb"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        cannotRead(path, std::generic_category().message(error));
    }
    // From here the stream owns the descriptor, and closing the stream is enough.
    return file;
#endif
}

} // namespace

std::string readListBytes(const std::string& path) {
    const fs::path p = fsPath(path);
    std::error_code error;
    const fs::file_status status = fs::status(p, error);
    // A missing file may come with or without an error code, depending on the library, so both
    // signs are tested.
    if (status.type() == fs::file_type::not_found || error) {
        std::error_code linkError;
        // status() follows links, so a dangling link looks like a missing file. symlink_status()
        // looks at the link itself, and the message can then name the absent target.
        if (fs::is_symlink(fs::symlink_status(p, linkError)) && !linkError &&
            status.type() == fs::file_type::not_found) {
            std::error_code targetError;
            const fs::path target = fs::read_symlink(p, targetError);
            cannotRead(path, translate("tariffload",
                                       "it is a symbolic link to %1, which is not there (%2)")
                                 .arg(baza::shownText(utf8Of(target)))
                                 .arg(error.message()));
        }
        cannotRead(path, error ? OwnText(error.message())
                               : translate("tariffload", "No such file or directory"));
    }
    if (status.type() != fs::file_type::regular)
        notAFile(path, status.type());
    const std::uintmax_t size = fs::file_size(p, error);
    if (error)
        cannotRead(path, OwnText(error.message()));
    // A file of exactly the limit is still accepted.
    if (size > maxListFileSize)
        tooLarge(path, sizeText(size));

    // Read at most one byte beyond the limit: a file that grows, or one whose
    // size the system does not tell, is refused all the same.
    const File file = openRegular(path);
    std::string bytes;
    // The size was checked above, so this reservation stays bounded. It is only a hint: the loop
    // below decides how much is read.
    bytes.reserve(static_cast<size_t>(size) + 1);
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        // An element size of 1 makes the result a byte count, and only those first n bytes of the
        // uninitialised chunk are used.
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
        bytes.append(chunk.data(), n);
        // Tested before the end of the file is considered, so the last, short chunk is measured
        // too.
        if (bytes.size() > maxListFileSize)
            tooLarge(path,
                     translate("tariffload", "larger than %1").arg(sizeText(maxListFileSize)));
        // A short count means either the end of the file or a read error; ferror tells them apart.
        // A file whose length is a multiple of the chunk size takes one more pass, which reads 0
        // bytes.
        if (n < chunk.size()) {
            if (std::ferror(file.get()))
                cannotRead(path, OwnText(std::generic_category().message(errno)));
            return bytes;
        }
    }
}

// Returns quietly when the bytes may be a list and throws otherwise. A UTF-8 byte-order mark is
// not among those refused and stays in the bytes.
void requireByteEncoding(const std::string& path, std::string_view bytes) {
    const auto startsWith = [&](std::string_view mark) { return bytes.starts_with(mark); };
    const auto refuse = [&](const OwnText& what) {
        throw baza::DbError(translate("tariffload", "Tariff data file %1 %2; the list is read as "
                                                    "plain text: save it as plain text (UTF-8 or "
                                                    "ANSI) and load that file")
                                .arg(baza::shownText(path))
                                .arg(what));
    };
    using namespace std::string_view_literals;
    // The sv suffix keeps the NULs inside the marks. As plain C strings they would end at the
    // first NUL: the UTF-32BE mark would become empty and match every file.
    static const struct {
        std::string_view mark;
        const char* encoding;
    } marks[] = {// UTF-32LE first: its mark starts with that of UTF-16LE.
                 {"\xFF\xFE\x00\x00"sv, "UTF-32LE"},
                 {"\x00\x00\xFE\xFF"sv, "UTF-32BE"},
                 {"\xFF\xFE"sv, "UTF-16LE"},
                 {"\xFE\xFF"sv, "UTF-16BE"}};
    for (const auto& m : marks)
        if (startsWith(m.mark))
            refuse(translate("tariffload", "is %1 text (it starts with the %1 byte-order mark)")
                       .arg(m.encoding));

    // Text in a two- or four-byte encoding holds a NUL in every other or in
    // three of four bytes (Latin letters and digits); a byte-encoded list holds none.
    const std::string_view head = bytes.substr(0, 1024);
    size_t nuls[4] = {0, 0, 0, 0};
    // The bytes seen at each place are counted separately because a short head fills the places
    // unevenly: 10 bytes give 3, 3, 2 and 2.
    size_t perPlace[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < head.size(); ++i) {
        ++perPlace[i % 4];
        if (head[i] == '\0')
            ++nuls[i % 4];
    }
    const size_t total = nuls[0] + nuls[1] + nuls[2] + nuls[3];
    // Fewer than a quarter NULs passes. In a full head of 1024 bytes, 255 NULs pass and 256 go on
    // to the checks below. Latin text in UTF-16 has about 512, in UTF-32 about 768.
    if (head.empty() || total * 4 < head.size())
        return;
    // A place "is NUL" when nearly all of its bytes are.
    bool nul[4];
    // Nine tenths is enough, so a few wider characters do not hide the pattern: of 256 bytes at
    // one place, 231 must be NUL. The test for zero keeps a place without bytes from counting as
    // NUL, since 0 >= 0 would hold.
    for (int k = 0; k < 4; ++k)
        nul[k] = perPlace[k] > 0 && nuls[k] * 10 >= perPlace[k] * 9;
    // The places must match a pattern exactly. The digit 1 is 31 00 in UTF-16LE, which puts the
    // NULs at places 1 and 3, and 00 31 in UTF-16BE, which puts them at 0 and 2. Any other mixture
    // leaves this null.
    const char* encoding = nullptr;
    if (nul[1] && nul[2] && nul[3] && !nul[0])
        encoding = "UTF-32LE";
    else if (nul[0] && nul[1] && nul[2] && !nul[3])
        encoding = "UTF-32BE";
    else if (nul[1] && nul[3] && !nul[0] && !nul[2])
        encoding = "UTF-16LE";
    else if (nul[0] && nul[2] && !nul[1] && !nul[3])
        encoding = "UTF-16BE";
    const OwnText count = translate("tariffload", "%1 of its first %2 bytes are NUL")
                              .arg(std::to_string(total))
                              .arg(std::to_string(head.size()));
    if (encoding)
        refuse(translate("tariffload", "looks like %1 text without a byte-order mark (%2)")
                   .arg(encoding)
                   .arg(count));
    // Reached only when no pattern matched, because refuse throws. So many NULs are refused even
    // when the encoding cannot be named.
    refuse(translate("tariffload", "is not text (%1)").arg(count));
}

} // namespace tariffload
