// Server replies unpacked by a form into its output variables: a request with a paging prefix,
// a single record of every item kind and array records counted each way. Whatever the body
// holds, nothing is read past it, the form ends with no reply being applied, and the rows of
// each array record stay the same number in all its variables.

#include "FormFuzzSupport.h"
#include "IZelFormVar.h"
#include "RequestResult.h"
#include "ZelForm/ZelForm.h"

#include <QWidget>

#include <cstring>
#include <memory>

namespace {

const char* const kRequest =
    "<MAIN><REQUEST CODE='131803' USENEXTPREV='1' KEYLEN='4'><IN/><OUT>"
    "<RECORD TYPE='0'><ITEM TYPE='1'>L</ITEM><ITEM TYPE='2'>U</ITEM><ITEM TYPE='3'>D</ITEM>"
    "<ITEM TYPE='4' LEN='6'>S4</ITEM><ITEM TYPE='5'>S5</ITEM><ITEM TYPE='6'>DT</ITEM><ITEM TYPE='7'>TM</ITEM>"
    "<ITEM TYPE='8'>S8</ITEM><SKIP LEN='3'/><CONST TYPE='1' VALUE='9'>K</CONST></RECORD>"
    "<RECORD TYPE='1' LENTYPE='0'><ITEM TYPE='4' LEN='2'>A1</ITEM><ITEM TYPE='5'>A2</ITEM></RECORD>"
    "<RECORD TYPE='1' LENTYPE='1'><ITEM TYPE='8'>B1</ITEM><ITEM TYPE='1'>B2</ITEM></RECORD>"
    "<RECORD TYPE='1' LENTYPE='1000' LEN='2'><ITEM TYPE='1'>C1</ITEM><ITEM TYPE='3'>C2</ITEM></RECORD>"
    "</OUT></REQUEST></MAIN>";

CZelForm* g_form = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    IZelMainFrame* frame = fuzz::MakeFormFrame();
    frame->ReadRequestInfoFromString(kRequest);
    g_form = new CZelForm;
    g_form->Init(frame, nullptr, nullptr, &frame->GetControlInfo());
    g_form->SetFormWindow(new QWidget);
    std::string text = "<FORM NAME='F' CODE='F'><REQUEST><ITEM CODE='131803'/></REQUEST></FORM>";
    g_form->Load(text);
    FUZZ_CHECK(g_form->GetFormVar("131803.C2"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    // A copy of just the input, so that the sanitizers see a read past it.
    std::unique_ptr<uint8_t[]> body(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(body.get(), data, size);
    g_form->SendRequestAsync("131803", 0, 0); // a query out, so that the reply is expected
    CRequestResult result;
    result.m_strRequestKey = "131803";
    result.m_pData = size ? body.get() : nullptr;
    result.m_nDataLen = static_cast<int>(size);
    g_form->ReceiveResult(result);
    FUZZ_CHECK(g_form->GetCurrentErrorCode() == 0 && g_form->GetCurrentUpdateCode().empty());
    static const char* const kArrays[][2] = {
        {"131803.A1", "131803.A2"}, {"131803.B1", "131803.B2"}, {"131803.C1", "131803.C2"}};
    for (const auto& pair : kArrays) {
        IZelFormVar* first = g_form->GetFormVar(pair[0]);
        IZelFormVar* second = g_form->GetFormVar(pair[1]);
        FUZZ_CHECK(first && second && first->GetSize() == second->GetSize() && first->GetSize() <= 99999);
    }
    return 0;
}
