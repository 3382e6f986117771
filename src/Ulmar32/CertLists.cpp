#include "CertLists.h"
#include "Codec/Der.h"

#include <openssl/x509.h>

namespace ulmar {
namespace {

template <class T, class D2i> bool DecodeListOrOne(const unsigned char* data, int length, std::vector<der::Own<T>>& out, D2i d2i) {
    out.clear();
    if (!data || length < 1)
        return false;
    const unsigned char* p = data;
    if (der::Own<T> one{d2i(nullptr, &p, length)}; one && p == data + length) {
        out.push_back(std::move(one));
        return true;
    }
    der::Reader reader(data, data, data + length);
    der::Header header;
    if (!reader.Peek(header) || header.first != 0x30 || header.indefinite ||
        header.headerLength + header.length != static_cast<size_t>(length))
        return false;
    reader.Skip(header.headerLength);
    while (!reader.AtEnd()) {
        p = reader.At();
        der::Own<T> item{d2i(nullptr, &p, static_cast<long>(reader.Left()))};
        if (!item)
            return false;
        reader.Skip(static_cast<size_t>(p - reader.At()));
        out.push_back(std::move(item));
    }
    return true;
}

} // namespace

bool DecodeCertificates(const unsigned char* data, int length, std::vector<der::Own<X509>>& out) {
    return DecodeListOrOne<X509>(data, length, out, d2i_X509);
}

bool DecodeCrls(const unsigned char* data, int length, std::vector<der::Own<X509_CRL>>& out) {
    return DecodeListOrOne<X509_CRL>(data, length, out, d2i_X509_CRL);
}

} // namespace ulmar
