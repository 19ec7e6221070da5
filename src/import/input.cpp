// The input of the importers: a plain or gzip-compressed file, or a pipe read once, and its lines.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "import/binary_input.h"
#include "import/input.h"
#include "platform/byte_order_mark.h"
#include "platform/error.h"

namespace corvane::import::detail {

namespace {

constexpr std::size_t kReadPiece = std::size_t{1} << 22;          // 4 MiB
constexpr std::uint64_t kProgressEvery = std::uint64_t{1} << 24;  // 16 MiB

}  // namespace

// --- input --------------------------------------------------------------------------------------

namespace {

// The first two bytes of a pipe, copied out of it by tee without taking them: false when the
// pipe ends before two bytes come or the system cannot copy them.
bool PeekPipe(int fd, unsigned char (&bytes)[2]) {
    int copy[2];
    if (::pipe2(copy, O_CLOEXEC) != 0)
        return false;
    std::size_t have = 0;
    for (int tries = 0; have < 2 && tries < 1000; ++tries) {
        // tee waits for the writer's first bytes; it copies what the pipe holds, which may be
        // one byte yet, so the copy is drained and asked again until it has two.
        const ssize_t got = ::tee(fd, copy[1], 2, 0);
        if (got <= 0)
            break;
        have = 0;
        for (ssize_t r;
             have < static_cast<std::size_t>(got) &&
             (r = ::read(copy[0], bytes + have, static_cast<std::size_t>(got) - have)) > 0;)
            have += static_cast<std::size_t>(r);
        if (have < 2)
            ::usleep(1000);
    }
    ::close(copy[0]);
    ::close(copy[1]);
    return have == 2;
}

}  // namespace

// The inflating thread: pieces of decompressed bytes (or of a binary file's rows as text)
// handed over through a short queue.
struct InputFile::Inflater {
    static constexpr std::size_t kPiece = std::size_t{1} << 22;
    static constexpr std::size_t kQueued = 3;

    gzFile gz = nullptr;
    std::unique_ptr<Decoder> decoder;  // a binary file's, in place of gz
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<char>> full;
    std::vector<std::vector<char>> spare;
    bool ended = false;
    bool stop = false;
    std::string error;  // the reason a read failed, given to the reader in its turn
    std::atomic<std::uint64_t> consumed{0};
    std::vector<char> current;
    std::size_t offset = 0;
    std::thread thread;

    void Run() {
        for (;;) {
            std::vector<char> piece;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return stop || full.size() < kQueued; });
                if (stop)
                    return;
                if (!spare.empty()) {
                    piece = std::move(spare.back());
                    spare.pop_back();
                }
            }
            if (decoder) {
                Decode(std::move(piece));
                continue;
            }
            piece.resize(kPiece);
            const int got = gzread(gz, piece.data(), static_cast<unsigned>(piece.size()));
            const auto at = gzoffset(gz);
            consumed = at < 0 ? 0 : static_cast<std::uint64_t>(at);
            std::lock_guard lock(mutex);
            if (got <= 0) {
                // A file cut short ends without an error from gzread, only with Z_BUF_ERROR
                // left behind: it is a failure, not the end of the data.
                int code = 0;
                const char* message = gzerror(gz, &code);
                if (got < 0 || code == Z_BUF_ERROR) {
                    error = code == Z_ERRNO ? SystemReason(errno)
                            : code == Z_BUF_ERROR
                                ? std::string("The compressed file ends early")
                                : std::string("Not a valid gzip file: ") + (message ? message : "");
                }
            }
            if (got <= 0) {
                ended = true;
                changed.notify_all();
                return;
            }
            piece.resize(static_cast<std::size_t>(got));
            full.push_back(std::move(piece));
            changed.notify_all();
        }
    }

    // One piece of the decoder's text into the queue; the end or a failure ends the thread's
    // work (Run then waits for stop).
    void Decode(std::vector<char> piece) {
        bool more = false;
        std::string failure;
        try {
            more = decoder->Next(piece, kPiece);
        } catch (const Error& e) {
            failure = e.what();
        } catch (const std::bad_alloc&) {
            failure = SystemReason(ENOMEM);
        }
        consumed = decoder->Consumed();
        std::lock_guard lock(mutex);
        if (!more) {
            error = failure;
            ended = true;
            stop = true;
        } else {
            full.push_back(std::move(piece));
        }
        changed.notify_all();
    }

    ~Inflater() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
        if (gz != nullptr)
            gzclose(gz);
    }
};

InputFile::InputFile(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw CannotOpenFile(path, SystemReason(errno));
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd_);
        fd_ = -1;
        throw CannotOpenFile(path, SystemReason(err));
    }
    unsigned char magic[2] = {0, 0};
    bool compressed = false;
    if (!S_ISREG(st.st_mode)) {
        // A pipe: its bytes come once, so none is taken before the reader asks. Its first two
        // are looked at through a copy (tee), which leaves them in the pipe.
        stream_ = true;
        if (!S_ISFIFO(st.st_mode) || !PeekPipe(fd_, magic))
            return;
        firstRead_ = false;
        compressed = magic[0] == 0x1f && magic[1] == 0x8b;
    } else {
        size_ = static_cast<std::uint64_t>(st.st_size);
        if (const BinaryKind kind = BinaryKindOf(path); kind != BinaryKind::None) {
            // Read through its library on the thread, which starts at the first Read (a file
            // opened only to be checked is not decoded).
            ::close(fd_);
            fd_ = -1;
            inflater_ = std::make_unique<Inflater>();
            inflater_->decoder = OpenDecoder(kind, path);
            return;
        }
        compressed = ::pread(fd_, magic, 2, 0) == 2 && magic[0] == 0x1f && magic[1] == 0x8b;
    }
    if (compressed) {
        gzFile gz = gzdopen(fd_, "rb");
        if (gz == nullptr) {
            ::close(fd_);
            fd_ = -1;
            throw CannotOpenFile(path, SystemReason(ENOMEM));
        }
        fd_ = -1;  // the gzFile owns it now
        gzbuffer(gz, 1U << 20);
        inflater_ = std::make_unique<Inflater>();
        inflater_->gz = gz;
        Inflater* inflater = inflater_.get();
        inflater->thread = std::thread([inflater] { inflater->Run(); });
    }
}

InputFile::~InputFile() {
    inflater_.reset();
    if (fd_ >= 0)
        ::close(fd_);
}

std::size_t InputFile::Read(char* out, std::size_t n) {
    if (inflater_) {
        Inflater& in = *inflater_;
        if (!in.thread.joinable() && !in.ended) {
            Inflater* inflater = inflater_.get();
            in.thread = std::thread([inflater] { inflater->Run(); });
        }
        if (in.offset == in.current.size()) {
            std::unique_lock lock(in.mutex);
            if (!in.current.empty())
                in.spare.push_back(std::move(in.current));
            in.current.clear();
            in.offset = 0;
            in.changed.notify_all();
            in.changed.wait(lock, [&] { return !in.full.empty() || in.ended; });
            if (in.full.empty()) {
                if (!in.error.empty())
                    throw CannotOpenFile(path_, in.error);
                return 0;
            }
            in.current = std::move(in.full.front());
            in.full.pop_front();
            in.changed.notify_all();
        }
        const std::size_t take = std::min(n, in.current.size() - in.offset);
        std::memcpy(out, in.current.data() + in.offset, take);
        in.offset += take;
        return take;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, out, n);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw CannotOpenFile(path_, SystemReason(errno));
        }
        if (stream_ && firstRead_ && got > 0) {
            firstRead_ = false;
            // A stream is not looked at before it is read, so a compressed one is found here;
            // its first bytes are gone, and it cannot be read again from its start.
            if (got >= 2 && static_cast<unsigned char>(out[0]) == 0x1f &&
                static_cast<unsigned char>(out[1]) == 0x8b) {
                throw CannotOpenFile(path_,
                                     "A compressed stream is read as plain text only: "
                                     "decompress it on its way in (zcat FILE)");
            }
        }
        plainConsumed_ += static_cast<std::uint64_t>(got);
        return static_cast<std::size_t>(got);
    }
}

bool IsStream(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

std::string NotTextReason(const std::string& path) {
    return "\"" + MessagePath(path) +
           "\" is not a text file (it holds NUL bytes); nothing was read from it";
}

std::string LongLineReason(std::size_t limit) {
    return "a line above " + std::to_string(limit >> 20) + " MiB, skipped";
}

std::uint64_t InputFile::Consumed() const {
    return inflater_ ? inflater_->consumed.load() : plainConsumed_;
}

LineReader::LineReader(const std::string& path, Observer& observer, std::size_t maxLine)
    : file_(path), observer_(observer), maxLine_(maxLine) {
    // The buffer is made by the first read, as large as it asks for.
}

bool LineReader::SkipLine() {
    for (;;) {
        begin_ = end_;
        if (!Fill())
            return false;
        const void* nl = std::memchr(buffer_.data() + begin_, '\n', end_ - begin_);
        if (nl != nullptr) {
            begin_ = static_cast<std::size_t>(static_cast<const char*>(nl) - buffer_.data()) + 1;
            return true;
        }
    }
}

bool LineReader::Fill(std::size_t limit) {
    // Keep the unread part (a line begun) at the front, then read behind it.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // Room for a piece, or for the limit when it is smaller. The first read asks for all the
    // bytes that the look for NUL bytes (and a byte-order mark) is made on, whatever the limit.
    limit = std::max<std::size_t>(limit, firstFill_ ? kTextCheck : 1);
    const std::size_t piece = std::min(kReadPiece, limit);
    if (buffer_.size() - end_ < piece)
        buffer_.resize(std::max(buffer_.size() * 2, end_ + piece));
    const std::size_t got =
        file_.Read(buffer_.data() + end_, std::min(buffer_.size() - end_, limit));
    if (firstFill_) {
        firstFill_ = false;
        const std::string_view first(buffer_.data() + end_, got);
        const std::string_view head = first.substr(0, kTextCheck);
        // A file of another kind (a program, an image) is said to be one, instead of a
        // thousand malformed lines.
        if (head.find('\0') != std::string_view::npos)
            throw Error(NotTextReason(file_.Path()));
        // The byte-order mark some editors write is no part of the first line.
        if (platform::StartsWithByteOrderMark(first))
            begin_ = end_ + platform::kUtf8ByteOrderMark.size();
    }
    end_ += got;
    sinceProgress_ += got;
    if (sinceProgress_ >= kProgressEvery || got == 0) {
        sinceProgress_ = 0;
        if (!observer_.Progress(file_.Consumed(), file_.Size()))
            throw Cancelled();
    }
    return got > 0;
}

bool LineReader::NextBlock(LineBlock& block, std::size_t want) {
    want = std::max<std::size_t>(want, 1);
    block.longLine = false;
    block.begin = block.end = 0;
    for (;;) {
        // About want bytes, or what is left.
        while (!ended_ && end_ - begin_ < want) {
            if (!Fill(want - (end_ - begin_)))
                ended_ = true;
        }
        const char* const base = buffer_.data();
        const void* nl = end_ > begin_ ? ::memrchr(base + begin_, '\n', end_ - begin_) : nullptr;
        std::size_t cut = end_;
        if (nl != nullptr) {
            cut = static_cast<std::size_t>(static_cast<const char*>(nl) - base) + 1;
        } else if (end_ - begin_ > maxLine_ + 1) {
            // Longer than the limit even without a CR at its end: skipped, as ForEach does.
            block.longLine = true;
            if (!SkipLine())
                ended_ = true;
            return true;
        } else if (!ended_) {
            // One line longer than want: read on to its end.
            want = end_ - begin_ + kReadPiece;
            continue;
        } else if (begin_ == end_) {
            return false;
        }
        // The block takes the buffer with its lines; the rest, a line begun, moves to the front
        // of the block's old buffer, which is read on.
        block.bytes.swap(buffer_);
        block.begin = begin_;
        block.end = cut;
        if (buffer_.size() < end_ - cut + 2 * want)
            buffer_.resize(end_ - cut + 2 * want);
        std::memcpy(buffer_.data(), block.bytes.data() + cut, end_ - cut);
        end_ -= cut;
        begin_ = 0;
        return true;
    }
}

}  // namespace corvane::import::detail
