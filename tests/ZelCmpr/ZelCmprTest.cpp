/*
 * Checks the codec module on its three kinds of data: zlib packet bodies in memory, .fgx files (an
 * 8-byte header of magic and version before a zlib stream) and gzip files. Inputs come from the
 * codec itself or straight from zlib, so the formats are tested against an independent writer and
 * reader. Failures are checked from two sides: the return value, and the state left behind,
 * meaning untouched output files and no extra files in the test folder. Size limits are tested at
 * 64 MiB and one byte above.
 */
#include "CodecFixture.h"

#include <algorithm>
#include <filesystem>
#include <random>
#include <zlib.h>

namespace {

const std::string kXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<FORM NAME='台積電'>\r\n\t<A>1 &amp; 2</A>\r\n</FORM>\r\n";

// The fixed seed gives the same bytes on each run. Random bytes hardly compress, so the packed
// form stays about as long as the input, the opposite of the long runs of one character used
// elsewhere.
std::string Noise(size_t size) {
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

std::string Gzip(const std::string& data) {
    z_stream stream{};
    // 15 asks for the largest window, and the added 16 makes zlib write a gzip header and trailer
    // instead of its own.
    EXPECT_EQ(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // deflateBound is an upper limit for the packed size, so a single deflate call with Z_FINISH
    // can reach Z_STREAM_END. The string is cut to total_out afterwards.
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// directory_iterator gives entries in no fixed order, so the names are sorted before they are
// compared with a literal list. An exact list also reveals a temporary file left behind.
std::vector<std::string> Listing(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(CodecTest, PacketBodiesRoundTripAndReadWhatZlibWrites) {
    // The bodies cover the empty string, embedded NULs (hence the explicit length 4), bytes that
    // do not compress and a long run that compresses very well. For the empty body the expected
    // result is 0, which is distinct from the -1 of a failure.
    for (const std::string& body : {std::string(), std::string("a"), std::string("\0\1\0\2", 4), kXml,
                                    Noise(300000), std::string(2000000, 'x')}) {
        std::string packed = Compress(body);
        ASSERT_FALSE(packed.empty());
        std::string unpacked;
        ASSERT_EQ(Decompress(packed, unpacked), static_cast<int>(body.size()));
        EXPECT_EQ(unpacked, body);
    }
    // A body compressed by the peer with plain zlib.
    std::string body = kXml + kXml;
    // compress reads length as the room in the buffer and writes back the packed size, so the
    // string must be resized to it; otherwise the unused bytes would follow the stream and count
    // as a tail.
    uLongf length = compressBound(body.size());
    std::string packed(length, '\0');
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(body.data()),
                       body.size()),
              Z_OK);
    packed.resize(length);
    std::string unpacked;
    ASSERT_EQ(Decompress(packed, unpacked), static_cast<int>(body.size()));
    EXPECT_EQ(unpacked, body);
}

TEST_F(CodecTest, DamagedInputFailsCleanly) {
    std::string packed = Compress(kXml + Noise(5000));
    std::string fgx;
    ASSERT_TRUE(m_codec->CompressBufferToFile(Path("f.fgx").c_str(), reinterpret_cast<const unsigned char*>(kXml.data()),
                                              static_cast<int>(kXml.size()), 3));
    fgx = Read("f.fgx");
    std::string out;
    // Decompress takes both a bare zlib stream and a whole .fgx with its header, so each form goes
    // through the same damage. The cuts start at 0, which includes the empty input and, for the
    // .fgx, ends inside the header.
    for (const std::string* whole : {&packed, &fgx}) {
        for (size_t cut = 0; cut < whole->size(); ++cut)
            EXPECT_EQ(Decompress(whole->substr(0, cut), out), -1) << "truncated at " << cut;
        std::string flipped = *whole;
        flipped[whole->size() / 2] ^= 0x5A;
        EXPECT_EQ(Decompress(flipped, out), -1);
        EXPECT_EQ(Decompress(*whole + "tail", out), -1) << "bytes after the stream";
    }
    EXPECT_EQ(Decompress("not compressed at all", out), -1);
    EXPECT_EQ(Decompress(kXml, out), -1);  // plain XML is no packet body

    // Each call below has one bad argument, with the others usable. The buffer starts as null and
    // must still be null at the end, so no failing call hands out memory.
    unsigned char* buffer = nullptr;
    int length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(packed.data());
    EXPECT_EQ(m_codec->Decompress(&buffer, &length, data, -1), -1);
    EXPECT_EQ(m_codec->Decompress(&buffer, &length, nullptr, 10), -1);
    EXPECT_EQ(m_codec->Decompress(nullptr, &length, data, static_cast<int>(packed.size())), -1);
    EXPECT_EQ(m_codec->Decompress(&buffer, nullptr, data, static_cast<int>(packed.size())), -1);
    EXPECT_EQ(m_codec->Compress(&buffer, &length, nullptr, 10), -1);
    EXPECT_EQ(buffer, nullptr);
}

// A small stream must not unpack to gigabytes: forms, packet bodies and gzip files read from disk
// stop at 64 MiB. The inputs are packed by zlib at its fastest level, which the codec reads like
// any other stream.
TEST_F(CodecTest, OutputStopsAtTheCap) {
    // 64 << 20 is 67108864 bytes. The cap itself is still accepted; 67108865 is the first size
    // refused.
    constexpr size_t kCap = 64u << 20;
    auto deflate = [](const std::string& bytes) {
        uLongf length = compressBound(static_cast<uLong>(bytes.size()));
        std::string packed(length, '\0');
        EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                            reinterpret_cast<const Bytef*>(bytes.data()), bytes.size(), 1),
                  Z_OK);
        packed.resize(length);
        return packed;
    };
    std::string out;
    for (size_t size : {kCap, kCap + 1}) {
        // The tags take 3 + 4 = 7 bytes, so size - 7 blanks make the text exactly size bytes long.
        std::string xml = "<R>" + std::string(size - 7, ' ') + "</R>";
        std::string body = deflate(xml);
        // The packed input stays below a million bytes, so a refusal can come only from the
        // unpacked size.
        EXPECT_LT(body.size(), 1'000'000u);
        EXPECT_EQ(Decompress(body, out), size == kCap ? static_cast<int>(size) : -1) << size;
        // The length 8 is needed because the header holds NULs, at which a string built from the
        // plain literal would end.
        Write("big.fgx", std::string("ZFGX\1\0\0\0", 8) + body);
        // DecodeFile hands over an array that the caller must free; the unique_ptr does so with
        // delete[].
        std::unique_ptr<char[]> text(m_codec->DecodeFile(Path("big.fgx").c_str()));
        EXPECT_EQ(text != nullptr, size == kCap) << size;
        EXPECT_EQ(Decompress(Read("big.fgx"), out), size == kCap ? static_cast<int>(size) : -1) << size;
    }
    // A gzip file over the cap leaves the output as it was.
    Write("out.xml", kXml);
    for (size_t size : {kCap, kCap + 1}) {
        const std::string gz = Gzip(std::string(size, ' '));
        EXPECT_LT(gz.size(), 1'000'000u);
        EXPECT_EQ(m_codec->DecompressFile(Path("out.xml").c_str(), Write("big.gz", gz).c_str()) != 0,
                  size == kCap)
            << size;
        EXPECT_EQ(std::filesystem::file_size(Path("out.xml")), size == kCap ? size : kXml.size()) << size;
        // The round at the cap replaces out.xml with 64 MiB of blanks. Putting the XML back gives
        // the next round a known old file, whose size must survive the refusal.
        Write("out.xml", kXml);
    }
}

TEST_F(CodecTest, FgxFilesCarryTheVersionAndReadBackAsTheSameXml) {
    std::string xmlPath = Write("form.xml", kXml);
    ASSERT_NE(m_codec->EncodeFile(Path("form.fgx").c_str(), xmlPath.c_str(), 0x01020304u, 1), 0);
    std::string fgx = Read("form.fgx");
    // The checks below take 8 from the size, which would wrap around for a shorter file, so the
    // test stops here.
    ASSERT_GT(fgx.size(), 8u);
    // The version is stored with its low byte first: 0x01020304 becomes 04 03 02 01.
    EXPECT_EQ(fgx.substr(0, 8), std::string("ZFGX\x04\x03\x02\x01", 8));
    // The body is a plain zlib stream of the file's bytes.
    std::string inflated(kXml.size(), '\0');
    uLongf length = inflated.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &length,
                         reinterpret_cast<const Bytef*>(fgx.data() + 8), fgx.size() - 8),
              Z_OK);
    EXPECT_EQ(inflated, kXml);

    EXPECT_EQ(Decode(Path("form.fgx")), kXml);
    std::string text;
    ASSERT_EQ(Decompress(fgx, text), static_cast<int>(kXml.size()));
    EXPECT_EQ(text, kXml);

    // A buffer written directly gives the same file.
    ASSERT_NE(m_codec->CompressBufferToFile(Path("buffer.fgx").c_str(),
                                            reinterpret_cast<const unsigned char*>(kXml.data()),
                                            static_cast<int>(kXml.size()), 0x01020304u),
              0);
    EXPECT_EQ(Read("buffer.fgx"), fgx);
    // Only the two outputs and the source remain, so writing an .fgx leaves no temporary file
    // beside it.
    EXPECT_EQ(Listing(m_dir.path()), (std::vector<std::string>{"buffer.fgx", "form.fgx", "form.xml"}));
}

TEST_F(CodecTest, DecodeFileAcceptsPlainXmlAndRejectsDamage) {
    // The byte order mark FF FE and four characters of two bytes each make 10 bytes. Every second
    // byte of the text is NUL, so the length has to be given.
    std::string utf16 = std::string("\xFF\xFE<\0R\0/\0>\0", 10);
    Write("plain.fgx", "\xEF\xBB\xBF  \r\n<R/>");
    Write("u16.fgx", utf16);
    Write("odd.fgx", utf16 + "x");
    EXPECT_EQ(Decode(Path("plain.fgx")), "\xEF\xBB\xBF  \r\n<R/>");
    for (const std::string& name : {std::string("u16.fgx"), std::string("odd.fgx")}) {
        std::unique_ptr<char[]> text(m_codec->DecodeFile(Path(name).c_str()));
        ASSERT_TRUE(text) << name;
        std::string bytes = Read(name);
        EXPECT_EQ(std::string(text.get(), bytes.size()), bytes);
        // The text ends with a NUL code unit at an even offset, however long it is.
        size_t end = bytes.size() + bytes.size() % 2;
        EXPECT_EQ(text[end], 0);
        EXPECT_EQ(text[end + 1], 0);
    }

    ASSERT_NE(m_codec->EncodeFile(Path("good.fgx").c_str(), Write("good.xml", kXml).c_str(), 9, 0), 0);
    std::string good = Read("good.fgx");
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Write("cut.fgx", good.substr(0, cut));
        EXPECT_EQ(Decode(Path("cut.fgx")), "<null>") << "truncated at " << cut;
    }
    std::string flipped = good;
    // A zlib stream ends with a four-byte checksum, and size - 3 is the second of those bytes. The
    // packed data stays intact, so only comparing the checksum can reveal the change.
    flipped[good.size() - 3] ^= 0x01;  // inside the checksum
    Write("flipped.fgx", flipped);
    EXPECT_EQ(Decode(Path("flipped.fgx")), "<null>");
    Write("noise.fgx", Noise(100));
    EXPECT_EQ(Decode(Path("noise.fgx")), "<null>");
    Write("empty.fgx", "");
    EXPECT_EQ(Decode(Path("empty.fgx")), "<null>");
    // Plain XML past the form cap is refused before it is read (a sparse 2 GB file).
    std::filesystem::resize_file(Write("huge.fgx", "<R>"), 2ull << 30);
    EXPECT_EQ(Decode(Path("huge.fgx")), "<null>");
    EXPECT_EQ(Decode(Path("missing.fgx")), "<null>");
    EXPECT_EQ(m_codec->DecodeFile(nullptr), nullptr);
}

TEST_F(CodecTest, FailedEncodingLeavesTheOldFgx) {
    std::string fgxPath = Path("keep.fgx");
    ASSERT_NE(m_codec->EncodeFile(fgxPath.c_str(), Write("keep.xml", kXml).c_str(), 1, 1), 0);
    // The old file is kept in memory here and compared after all the failing calls, which use
    // version 2 where the file has version 1. A write that slipped through would therefore change
    // the header too.
    std::string before = Read("keep.fgx");
    EXPECT_EQ(m_codec->EncodeFile(fgxPath.c_str(), Path("missing.xml").c_str(), 2, 1), 0);
    EXPECT_EQ(m_codec->EncodeFile(fgxPath.c_str(), Write("data.bin", Noise(64)).c_str(), 2, 1), 0);
    // Source and target are the same file here, so the refusal must come before the target is
    // touched.
    EXPECT_EQ(m_codec->EncodeFile(fgxPath.c_str(), fgxPath.c_str(), 2, 1), 0) << "an .fgx is not XML";
    EXPECT_EQ(m_codec->CompressBufferToFile(fgxPath.c_str(), nullptr, 5, 2), 0);
    EXPECT_EQ(m_codec->CompressBufferToFile(fgxPath.c_str(), reinterpret_cast<const unsigned char*>("<A/>"), -1, 2), 0);
    EXPECT_EQ(m_codec->EncodeFile(Path("no/such/folder/x.fgx").c_str(), Path("keep.xml").c_str(), 2, 1), 0);
    EXPECT_EQ(m_codec->EncodeFile(nullptr, Path("keep.xml").c_str(), 2, 1), 0);
    EXPECT_EQ(Read("keep.fgx"), before);
    // data.bin and keep.xml are inputs written by the test; a failed call adds nothing to the
    // folder.
    EXPECT_EQ(Listing(m_dir.path()), (std::vector<std::string>{"data.bin", "keep.fgx", "keep.xml"}));
}

TEST_F(CodecTest, DecompressFileUnpacksGzipFiles) {
    std::string first = kXml + Noise(200000), second = "second member\n";
    std::string out = Path("smast.dat");
    ASSERT_NE(m_codec->DecompressFile(out.c_str(), Write("one.gz", Gzip(first)).c_str()), 0);
    EXPECT_EQ(Read("smast.dat"), first);
    // Concatenated members unpack one after the other and replace the earlier output.
    ASSERT_NE(m_codec->DecompressFile(out.c_str(), Write("two.gz", Gzip(first) + Gzip(second)).c_str()), 0);
    EXPECT_EQ(Read("smast.dat"), first + second);

    std::string whole = Gzip(first);
    // The cuts remove the last trailer byte, half of the stream, and all but the 10-byte fixed
    // gzip header. The other inputs are empty, random, a full stream with a tail, and XML that was
    // never packed.
    for (const std::string& bad : {whole.substr(0, whole.size() - 1), whole.substr(0, whole.size() / 2),
                                   whole.substr(0, 10), std::string(), Noise(1000), whole + "junk", kXml}) {
        EXPECT_EQ(m_codec->DecompressFile(out.c_str(), Write("bad.gz", bad).c_str()), 0) << bad.size();
        // The expected content is that of the two-member file unpacked above, so the bad inputs
        // must run after it.
        EXPECT_EQ(Read("smast.dat"), first + second) << "the old output stays";
    }
    EXPECT_EQ(m_codec->DecompressFile(out.c_str(), Path("missing.gz").c_str()), 0);
    EXPECT_EQ(m_codec->DecompressFile(Path("no/folder/out").c_str(), Path("one.gz").c_str()), 0);
    EXPECT_EQ(m_codec->DecompressFile(nullptr, Path("one.gz").c_str()), 0);
    EXPECT_EQ(Listing(m_dir.path()), (std::vector<std::string>{"bad.gz", "one.gz", "smast.dat", "two.gz"}));
}

}  // namespace
