// The product's security library: MD5 digests and authenticated AES for the stored device credentials.
// The free functions are stateless; any thread may call them at any time. An AesCipher belongs to one
// caller, who serialises its use.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace KelvoSecurity {

// Length in bytes of the key that AesEncrypt and AesDecrypt take.
constexpr size_t AES_KEY_LEN = 16;

// Fills uLen bytes with fresh key material from OpenSSL's cryptographic random generator. 0, or -1 when
// the target is null or the generator failed (the target is then zero-filled).
int GenerateKey(unsigned char* pKey, size_t uLen);

// The MD5 digest (RFC 1321) of uLen bytes as 32 lower-case hexadecimal digits; empty when pData is null
// and uLen is not 0.
std::string Md5Digest(const void* pData, size_t uLen);

// Encrypts uLen clear bytes under the AES_KEY_LEN-byte key. The result is Base64 text (no NUL, fit for an
// XML attribute), longer than the clear bytes, and different on every call for the same input; empty on
// failure (null key, null data with a non-zero length, input too large).
std::string AesEncrypt(const void* pClear, size_t uLen, const unsigned char* pKey);

// Turns a text from AesEncrypt back into its clear bytes. On entry *pOutLen is the size of pOut; on
// success the clear bytes are in pOut, *pOutLen is their number and the result is 0. On any failure
// (wrong key, damaged or foreign text, buffer too small, null argument) the result is -1, *pOutLen is 0
// and pOut is left untouched.
int AesDecrypt(const char* pszStored, size_t uLen, const unsigned char* pKey, void* pOut, size_t* pOutLen);

// AesEncrypt and AesDecrypt under one key kept set up in one cipher context for each direction, for a
// caller that seals or opens many values at once (a whole file). Same texts and results as the free
// functions; a null key fails every call. SetKey changes the key and keeps the contexts, for values each
// sealed under its own key. Not thread-safe.
class AesCipher {
public:
    explicit AesCipher(const unsigned char* pKey);
    ~AesCipher();
    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    void SetKey(const unsigned char* pKey);
    std::string Encrypt(const void* pClear, size_t uLen);
    int Decrypt(const char* pszStored, size_t uLen, void* pOut, size_t* pOutLen);

private:
    struct State;
    std::unique_ptr<State> m_pState;
};

}  // namespace KelvoSecurity
