#pragma once
// The object behind IZelCert. The PIN is asked through the prompter (the component's password
// dialog in the library, a script in tests) on the application's thread; error boxes show
// there too.

#include "IZelCert.h"

#include <string>
#include <vector>

class ISignPrompter;

class CZelCertImpl final : public IZelCert {
public:
    static constexpr int kSignDataSize = 300;

    explicit CZelCertImpl(ISignPrompter& prompter);
    CZelCertImpl(const CZelCertImpl&) = delete;
    CZelCertImpl& operator=(const CZelCertImpl&) = delete;

    void SetMode(int owner) override { m_owner = owner; }
    int GetMode() override { return m_owner; }
    int InitContext() override;
    void SetSignData(const unsigned char* data, int length) override;
    const unsigned char* GetSignData(int* length) override;
    void SetSignature(const unsigned char* data, int length) override;
    const unsigned char* GetSignature(int* length) override;
    void SetCertFilters(const std::vector<std::string>& filters) override { m_filters = filters; }
    void GetCertFilters(std::vector<std::string>& filters) override { filters = m_filters; }
    int GetLastError(std::string& text, int showBox) override;
    int Sign() override;
    void Release(int flags) override;

private:
    ~CZelCertImpl() = default;
    bool AskPin(std::string& pin);
    // Keeps the code; with showBox the error box tells it. Always FALSE, for Sign to return.
    int Fail(int code, bool showBox);

    ISignPrompter& m_prompter;
    // The filter text, zero after its last byte whatever was copied in.
    unsigned char m_signData[kSignDataSize + 1] = {};
    int m_signDataLength = 0;
    std::string m_signature;
    int m_owner = 0;
    std::vector<std::string> m_filters;
    int m_lastError = 0;
};
