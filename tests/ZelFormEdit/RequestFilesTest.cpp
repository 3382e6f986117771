// The designer's write of what the request generator marked: definitions written as request
// files with their .fgx twins, deleted ones removed, and read back by a fresh frame.
#include "FormEditFixture.h"

#include "ZelFormEdit/ZelMainFrameEdit.h"

namespace {

// Builds request definitions in memory, marks them, and lets the designer's frame write them as
// files in the Request folder. The mark drives the write: 1 and 2 write the files, 3 removes them,
// 0 is passed over. After a successful write the mark is 0, after a failed one it is unchanged, so
// the work stays pending. ExpectSameDefinition compares what a second frame reads from the files
// with what the first one holds in memory. The codec library has to lie in the tree before a frame
// is made, which SetUp takes care of.
ZelItem MakeItem(int type, int len, const std::string& name, const std::string& value = {}) {
    ZelItem item;
    item.m_nType = type;
    item.m_nLen = len;
    item.m_strName = name;
    item.m_strValue = value;
    return item;
}

// The input and the output record differ in each of their leading values, so a mix-up of the two
// on reading back would show. Each also has an item without a name.
std::unique_ptr<ZelRequest> Definition(const std::string& code, int mark) {
    auto request = std::make_unique<ZelRequest>();
    request->m_strCode = code;
    request->m_strName = "Request " + code;
    request->m_strDestination = "stock";
    request->m_nEncrypt = 1;
    request->m_nKeyLen = 8;
    request->m_nUseNextPrev = 1;
    request->m_arrInRecord.push_back({0, -1, "", {MakeItem(4, 6, "CODE_IN"), MakeItem(14, 1, "", "A")}});
    request->m_arrOutRecord.push_back({1, 11, "CNT", {MakeItem(1, 4, "LAST"), MakeItem(1000, 2, "")}});
    request->m_nEditMark = mark;
    return request;
}

// The mark is not compared but expected to be 0, since a definition fresh from its file has
// nothing pending. Sizes are asserted before the elements are indexed; such a failure leaves only
// this helper, and the calling test goes on.
void ExpectSameDefinition(const ZelRequest& read, const ZelRequest& written) {
    EXPECT_EQ(read.m_strCode, written.m_strCode);
    EXPECT_EQ(read.m_strName, written.m_strName);
    EXPECT_EQ(read.m_strDestination, written.m_strDestination);
    EXPECT_EQ(read.m_nEncrypt, written.m_nEncrypt);
    EXPECT_EQ(read.m_nKeyLen, written.m_nKeyLen);
    EXPECT_EQ(read.m_nUseNextPrev, written.m_nUseNextPrev);
    EXPECT_EQ(read.m_nEditMark, 0);
    // The pairs hold addresses, so one loop covers input and output records without copying either
    // list.
    for (const auto& [readRecords, writtenRecords] :
         {std::pair(&read.m_arrInRecord, &written.m_arrInRecord), std::pair(&read.m_arrOutRecord, &written.m_arrOutRecord)}) {
        ASSERT_EQ(readRecords->size(), writtenRecords->size());
        for (size_t r = 0; r < readRecords->size(); ++r) {
            const ZelRecord& a = (*readRecords)[r];
            const ZelRecord& b = (*writtenRecords)[r];
            EXPECT_EQ(a.m_nType, b.m_nType);
            EXPECT_EQ(a.m_nLenType, b.m_nLenType);
            EXPECT_EQ(a.m_strLen, b.m_strLen);
            ASSERT_EQ(a.m_arrItem.size(), b.m_arrItem.size());
            for (size_t i = 0; i < a.m_arrItem.size(); ++i) {
                EXPECT_EQ(a.m_arrItem[i].m_nType, b.m_arrItem[i].m_nType);
                EXPECT_EQ(a.m_arrItem[i].m_nLen, b.m_arrItem[i].m_nLen);
                EXPECT_EQ(a.m_arrItem[i].m_strValue, b.m_arrItem[i].m_strValue);
                // For an item of type 1000 the name may come back different; its type, length and
                // value still have to match.
                if (b.m_arrItem[i].m_nType != 1000) {
                    EXPECT_EQ(a.m_arrItem[i].m_strName, b.m_arrItem[i].m_strName);
                }
            }
        }
    }
}

class RequestFiles : public DesignTree {
protected:
    void SetUp() override {
        DesignTree::SetUp();
        AddLibrary(std::string(ZEL_BINARY_DIR) + "/Bin/libZelCmpr.so", "libZelCmpr.so");
        m_frame = MakeFrame();
        ASSERT_NE(m_frame, nullptr);
        // Drops what was prompted while the frame started, so that later counts belong to the
        // write alone.
        m_prompts.prompts.clear();
    }
    // A cast to a reference throws if the frame is of another type, so a wrong frame cannot pass
    // unnoticed as null.
    CZelMainFrameEdit& Edit() { return dynamic_cast<CZelMainFrameEdit&>(*m_frame); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(m_root.path() / "Request" / name); }

    // Empty until SetUp runs; the deleter that does nothing is replaced along with the pointer
    // when the made frame is assigned.
    Frame m_frame{nullptr, [](IZelMainFrame*) {}};
};

TEST_F(RequestFiles, AnAddAChangeAndADeleteAreWrittenAndReadBackByAFreshFrame) {
    CZelRequestMap& map = m_frame->GetRequestList();
    // The first round puts 900002 and 900003 on disk, which gives the second round one file pair
    // to overwrite and one to remove.
    map["900002"] = Definition("900002", 1);
    map["900003"] = Definition("900003", 1);
    ASSERT_TRUE(Edit().WriteEditedRequests());
    ASSERT_TRUE(Exists("900003.xml") && Exists("900003.fgx"));

    map["900001"] = Definition("900001", 1);
    map["900002"]->m_strName = "Changed";
    map["900002"]->m_arrOutRecord[0].m_arrItem.push_back(MakeItem(3, 8, "RATE"));
    // The first write set this mark back to 0, so without marking it again the change would be
    // passed over, as 900004 is.
    map["900002"]->m_nEditMark = 2;
    map["900003"]->m_nEditMark = 3;
    map["900004"] = Definition("900004", 0); // untouched: not written
    EXPECT_TRUE(Edit().WriteEditedRequests());
    EXPECT_TRUE(PromptTexts().empty());

    for (const char* file : {"900001.xml", "900001.fgx", "900002.xml", "900002.fgx"}) EXPECT_TRUE(Exists(file)) << file;
    for (const char* file : {"900003.xml", "900003.fgx", "900004.xml"}) EXPECT_FALSE(Exists(file)) << file;
    // The deleted definition leaves the map as well as the disk. count is used because [] would
    // create the entry anew.
    EXPECT_EQ(map.count("900003"), 0u);
    EXPECT_EQ(map["900001"]->m_nEditMark, 0);
    EXPECT_EQ(map["900002"]->m_nEditMark, 0);

    // A second frame on the same tree gets its definitions from the files and not from the first
    // frame's memory.
    Frame fresh = MakeFrame();
    for (const char* code : {"900001", "900002"}) {
        const ZelRequest* read = fresh->GetRequest(code);
        ASSERT_NE(read, nullptr) << code;
        ExpectSameDefinition(*read, *map[code]);
    }
    EXPECT_EQ(fresh->GetRequest("900002")->m_strName, "Changed");
    EXPECT_EQ(fresh->GetRequest("900003"), nullptr);
}

TEST_F(RequestFiles, ACodeThatIsNotAPlainNameWritesNothingAndKeepsItsMark) {
    CZelRequestMap& map = m_frame->GetRequestList();
    // Joined to the Request folder, this code would lead one level up, to x.xml in the root of the
    // tree, which is where the checks below look.
    map["../x"] = Definition("../x", 1);
    map["a/b"] = Definition("a/b", 3);
    std::filesystem::create_directories(m_root.path() / "a");
    std::ofstream(m_root.path() / "a" / "b.xml") << "keep";
    EXPECT_FALSE(Edit().WriteEditedRequests());
    // One prompt for each refused code: the first refusal does not keep the second entry from
    // being looked at.
    EXPECT_EQ(PromptTexts().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(m_root.path() / "x.xml"));
    EXPECT_FALSE(std::filesystem::exists(m_root.path() / "x.fgx"));
    EXPECT_TRUE(std::filesystem::exists(m_root.path() / "a" / "b.xml"));
    EXPECT_EQ(map["../x"]->m_nEditMark, 1);
    EXPECT_EQ(map["a/b"]->m_nEditMark, 3);
}

TEST_F(RequestFiles, WithoutTheCodecTheWriteFailsAndTheMarkStays) {
    RemoveLibrary("libZelCmpr.so");
    // The frame from SetUp was made with the codec in place, so another one is made now that the
    // library is gone.
    Frame frame = MakeFrame();
    m_prompts.prompts.clear();
    auto& edit = dynamic_cast<CZelMainFrameEdit&>(*frame);
    edit.GetRequestList()["900001"] = Definition("900001", 2);
    EXPECT_FALSE(edit.WriteEditedRequests());
    EXPECT_EQ(PromptTexts(), std::vector<std::string>{"Request/900001 can not be written."});
    // Still 2, so the change remains pending for a later write.
    EXPECT_EQ(edit.GetRequestList()["900001"]->m_nEditMark, 2);
}

} // namespace
