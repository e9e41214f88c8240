#include "list_file_bytes.h"

#include "shown_text.h"

#include <db_error.h>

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

// The file's name in messages.
std::string named(const std::string& path) {
    return "Tariff data file " + shownText(path);
}

[[noreturn]] void cannotRead(const std::string& path, const std::string& reason) {
    throw baza::DbError("Cannot read the tariff data file " + shownText(path) + ": " + reason);
}

fs::path fsPath(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

const char* kindOf(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory:
        return "a directory";
    case fs::file_type::fifo:
        return "a named pipe (FIFO)";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::socket:
        return "a socket";
    default:
        return "not a regular file";
    }
}

[[noreturn]] void notAFile(const std::string& path, fs::file_type type) {
    throw baza::DbError(named(path) + " is " + kindOf(type) +
                        ", not a file; only a regular file is read as a tariff list");
}

std::string sizeText(std::uintmax_t bytes) {
    char text[64];
    if (bytes >= 1024 * 1024)
        std::snprintf(text, sizeof text, "%ju bytes (%.1f MiB)", bytes,
                      static_cast<double>(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%ju bytes", bytes);
    return text;
}

[[noreturn]] void tooLarge(const std::string& path, const std::string& size) {
    throw baza::DbError(named(path) + " is " + size +
                        "; the 2019 list is about 300 KB (10705 lines), and a file over " +
                        sizeText(maxListFileSize) + " is not read");
}

struct FileCloser {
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
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        cannotRead(path, std::generic_category().message(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        cannotRead(path, std::generic_category().message(error));
    }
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
    return file;
#endif
}

} // namespace

std::string readListBytes(const std::string& path) {
    const fs::path p = fsPath(path);
    std::error_code error;
    const fs::file_status status = fs::status(p, error);
    if (status.type() == fs::file_type::not_found || error) {
        std::error_code linkError;
        if (fs::is_symlink(fs::symlink_status(p, linkError)) && !linkError &&
            status.type() == fs::file_type::not_found) {
            std::error_code targetError;
            const fs::path target = fs::read_symlink(p, targetError);
            cannotRead(path, "it is a symbolic link to " + shownText(utf8Of(target)) +
                                 ", which is not there (" + error.message() + ")");
        }
        cannotRead(path, error ? error.message() : std::string("No such file or directory"));
    }
    if (status.type() != fs::file_type::regular)
        notAFile(path, status.type());
    const std::uintmax_t size = fs::file_size(p, error);
    if (error)
        cannotRead(path, error.message());
    if (size > maxListFileSize)
        tooLarge(path, sizeText(size));

    // Read at most one byte beyond the limit: a file that grows, or one whose
    // size the system does not tell, is refused all the same.
    const File file = openRegular(path);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(size) + 1);
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
        bytes.append(chunk.data(), n);
        if (bytes.size() > maxListFileSize)
            tooLarge(path, "larger than " + sizeText(maxListFileSize));
        if (n < chunk.size()) {
            if (std::ferror(file.get()))
                cannotRead(path, std::generic_category().message(errno));
            return bytes;
        }
    }
}

void requireByteEncoding(const std::string& path, std::string_view bytes) {
    const auto startsWith = [&](std::string_view mark) { return bytes.starts_with(mark); };
    const auto refuse = [&](const std::string& what) {
        throw baza::DbError(named(path) + " " + what +
                            "; the list is read as plain text: save it as plain text (UTF-8 or "
                            "ANSI) and load that file");
    };
    using namespace std::string_view_literals;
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
            refuse(std::string("is ") + m.encoding + " text (it starts with the " + m.encoding +
                   " byte-order mark)");

    // Text in a two- or four-byte encoding holds a NUL in every other or in
    // three of four bytes (Latin letters and digits); a byte-encoded list holds none.
    const std::string_view head = bytes.substr(0, 1024);
    size_t nuls[4] = {0, 0, 0, 0};
    size_t perPlace[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < head.size(); ++i) {
        ++perPlace[i % 4];
        if (head[i] == '\0')
            ++nuls[i % 4];
    }
    const size_t total = nuls[0] + nuls[1] + nuls[2] + nuls[3];
    if (head.empty() || total * 4 < head.size())
        return;
    // A place "is NUL" when nearly all of its bytes are.
    bool nul[4];
    for (int k = 0; k < 4; ++k)
        nul[k] = perPlace[k] > 0 && nuls[k] * 10 >= perPlace[k] * 9;
    const char* encoding = nullptr;
    if (nul[1] && nul[2] && nul[3] && !nul[0])
        encoding = "UTF-32LE";
    else if (nul[0] && nul[1] && nul[2] && !nul[3])
        encoding = "UTF-32BE";
    else if (nul[1] && nul[3] && !nul[0] && !nul[2])
        encoding = "UTF-16LE";
    else if (nul[0] && nul[2] && !nul[1] && !nul[3])
        encoding = "UTF-16BE";
    const std::string count =
        std::to_string(total) + " of its first " + std::to_string(head.size()) + " bytes are NUL";
    if (encoding)
        refuse(std::string("looks like ") + encoding + " text without a byte-order mark (" + count +
               ")");
    refuse("is not text (" + count + ")");
}

} // namespace tariffload
