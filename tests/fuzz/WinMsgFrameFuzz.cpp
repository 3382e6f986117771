// The frame reader of window messages over a byte stream from another process, delivered in
// pieces cut anywhere: the frames are the same however the stream is cut, each is what
// AppendFrame would have written for it, and a broken stream stays broken.

#include "FuzzSupport.h"
#include "winmsg/Frame.h"

#include <vector>

namespace {

struct Result {
    std::vector<winmsg::CFrame> frames;
    bool broken = false;
};

bool Same(const winmsg::CFrame& a, const winmsg::CFrame& b) {
    return a.kind == b.kind && a.seq == b.seq && a.target == b.target && a.message == b.message &&
           a.wParam == b.wParam && a.lParam == b.lParam && a.data == b.data;
}

// Reads the stream handed over in pieces whose lengths the cuts give (the rest in one piece).
Result ReadInPieces(std::string_view stream, std::string_view cuts) {
    Result result;
    winmsg::CFrameReader reader;
    size_t at = 0;
    auto drain = [&] {
        winmsg::CFrame frame;
        while (reader.Next(frame))
            result.frames.push_back(frame);
    };
    for (unsigned char cut : cuts) {
        size_t n = std::min<size_t>(cut, stream.size() - at);
        reader.Append(stream.data() + at, n);
        at += n;
        drain();
    }
    reader.Append(stream.data() + at, stream.size() - at);
    drain();
    result.broken = reader.Broken();
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte says how many of the following bytes are cut lengths; the rest is the stream.
    const size_t cutCount = std::min<size_t>(data[0], size - 1);
    const std::string_view cuts(reinterpret_cast<const char*>(data + 1), cutCount);
    const std::string_view stream(reinterpret_cast<const char*>(data + 1 + cutCount), size - 1 - cutCount);

    const Result whole = ReadInPieces(stream, {});
    const Result cut = ReadInPieces(stream, cuts);
    std::string oneByte(stream.size(), '\1');
    const Result bytewise = ReadInPieces(stream, oneByte);
    for (const Result* other : {&cut, &bytewise}) {
        FUZZ_CHECK(other->frames.size() == whole.frames.size() && other->broken == whole.broken);
        for (size_t i = 0; i < whole.frames.size(); ++i)
            FUZZ_CHECK(Same(other->frames[i], whole.frames[i]));
    }

    // Written again, the frames read back as themselves and fill the stream's start.
    std::string again;
    for (const winmsg::CFrame& f : whole.frames)
        winmsg::AppendFrame(again, f.kind, f.seq, f.target, f.message, f.wParam, f.lParam, f.data);
    FUZZ_CHECK(again.size() <= stream.size());
    const Result reread = ReadInPieces(again, {});
    FUZZ_CHECK(!reread.broken && reread.frames.size() == whole.frames.size());
    for (size_t i = 0; i < whole.frames.size(); ++i)
        FUZZ_CHECK(Same(reread.frames[i], whole.frames[i]));
    return 0;
}
