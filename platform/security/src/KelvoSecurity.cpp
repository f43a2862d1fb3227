#include "security/KelvoSecurity.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <memory>
#include <vector>

namespace KelvoSecurity {

namespace {

// AES-128-GCM: a fresh 96-bit nonce per value, stored in front of the cipher text, the 128-bit tag after
// it; the whole is Base64 text.
constexpr size_t kNonceLen = 12;
constexpr size_t kTagLen = 16;
// Keeps every length handed to OpenSSL's int parameters, Base64 included, far inside INT_MAX.
constexpr size_t kMaxClearLen = size_t{1} << 30;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* pCtx) const { EVP_CIPHER_CTX_free(pCtx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Fetched once: the implicit fetch behind EVP_aes_128_gcm() / EVP_md5() costs about as much as the
// work itself for the short values stored here.
const EVP_CIPHER* AesGcm() {
    static const EVP_CIPHER* s_pCipher = EVP_CIPHER_fetch(nullptr, "AES-128-GCM", nullptr);
    return s_pCipher != nullptr ? s_pCipher : EVP_aes_128_gcm();
}

const EVP_MD* Md5() {
    static const EVP_MD* s_pMd = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return s_pMd != nullptr ? s_pMd : EVP_md5();
}

// The Base64 text of uLen bytes into text, which grows as needed; its length.
size_t EncodeBase64Into(const unsigned char* pRaw, size_t uLen, std::vector<unsigned char>& text) {
    if (text.size() < 4 * ((uLen + 2) / 3) + 1) text.resize(4 * ((uLen + 2) / 3) + 1);
    return static_cast<size_t>(EVP_EncodeBlock(text.data(), pRaw, static_cast<int>(uLen)));
}

std::string EncodeBase64(const std::vector<unsigned char>& raw) {
    std::vector<unsigned char> text;
    size_t uLen = EncodeBase64Into(raw.data(), raw.size(), text);
    return std::string(reinterpret_cast<const char*>(text.data()), uLen);
}

// Accepts only the exact text EncodeBase64 makes of some bytes: OpenSSL's decoder alone would skip
// surrounding white space and the unused bits of the last character, so a changed text could pass. The
// bytes go to raw, of which *pRawLen are used; text is room for the check. Both are kept by the caller
// from one value to the next.
bool DecodeBase64(const char* pszText, size_t uLen, std::vector<unsigned char>& raw, size_t* pRawLen,
                  std::vector<unsigned char>& text) {
    if (uLen == 0 || uLen % 4 != 0 || uLen > 2 * kMaxClearLen) return false;
    size_t uPad = 0;
    while (uPad < 2 && pszText[uLen - 1 - uPad] == '=') ++uPad;
    const size_t uBlocks = uLen / 4 * 3;
    if (raw.size() < uBlocks) raw.resize(uBlocks);
    int iLen =
        EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(pszText), static_cast<int>(uLen));
    if (iLen < 0 || static_cast<size_t>(iLen) != uBlocks) return false;
    *pRawLen = uBlocks - uPad;
    return EncodeBase64Into(raw.data(), *pRawLen, text) == uLen &&
           std::memcmp(text.data(), pszText, uLen) == 0;
}

}  // namespace

int GenerateKey(unsigned char* pKey, size_t uLen) {
    if (pKey == nullptr || uLen > kMaxClearLen) return -1;
    if (uLen == 0) return 0;
    if (RAND_bytes(pKey, static_cast<int>(uLen)) != 1) {
        OPENSSL_cleanse(pKey, uLen);
        return -1;
    }
    return 0;
}

std::string Md5Digest(const void* pData, size_t uLen) {
    static const char kHex[] = "0123456789abcdef";
    if (pData == nullptr && uLen != 0) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int uDigestLen = 0;
    const unsigned char empty = 0;
    if (EVP_Digest(pData != nullptr ? pData : &empty, uLen, digest, &uDigestLen, Md5(), nullptr) != 1) {
        return {};
    }
    std::string strHex;
    strHex.reserve(2 * uDigestLen);
    for (unsigned int i = 0; i < uDigestLen; ++i) {
        strHex += kHex[digest[i] >> 4];
        strHex += kHex[digest[i] & 0x0F];
    }
    return strHex;
}

struct AesCipher::State {
    bool bHaveKey = false;
    unsigned char aKey[AES_KEY_LEN] = {};
    // Set up with the key on first use; each value then only sets its nonce, and the key too after
    // SetKey (the flags say the context still holds the previous key).
    CipherCtx seal;
    CipherCtx open;
    bool bSealRekey = false;
    bool bOpenRekey = false;
    // Room kept from one opened value to the next: the stored bytes, the Base64 check and the clear text
    // (cleared after each value).
    std::vector<unsigned char> raw;
    std::vector<unsigned char> text;
    std::vector<unsigned char> clear;
    ~State() { OPENSSL_cleanse(aKey, sizeof aKey); }
};

AesCipher::AesCipher(const unsigned char* pKey) : m_pState(new State) {
    if (pKey == nullptr) return;
    std::memcpy(m_pState->aKey, pKey, AES_KEY_LEN);
    m_pState->bHaveKey = true;
}

AesCipher::~AesCipher() = default;

void AesCipher::SetKey(const unsigned char* pKey) {
    State& st = *m_pState;
    st.bHaveKey = pKey != nullptr;
    if (pKey != nullptr) {
        std::memcpy(st.aKey, pKey, AES_KEY_LEN);
    } else {
        OPENSSL_cleanse(st.aKey, sizeof st.aKey);
    }
    st.bSealRekey = st.bOpenRekey = true;
}

std::string AesCipher::Encrypt(const void* pClear, size_t uLen) {
    State& st = *m_pState;
    if (!st.bHaveKey || (pClear == nullptr && uLen != 0) || uLen > kMaxClearLen) return {};
    if (!st.seal) {
        CipherCtx ctx(EVP_CIPHER_CTX_new());
        if (!ctx || EVP_EncryptInit_ex(ctx.get(), AesGcm(), nullptr, st.aKey, nullptr) != 1) return {};
        st.seal = std::move(ctx);
        st.bSealRekey = false;
    }
    std::vector<unsigned char> raw(kNonceLen + uLen + kTagLen);
    if (RAND_bytes(raw.data(), static_cast<int>(kNonceLen)) != 1) return {};
    EVP_CIPHER_CTX* pCtx = st.seal.get();
    unsigned char* pCipher = raw.data() + kNonceLen;
    int iOut = 0;
    // GCM is a stream mode: everything comes out of the update, the final step only makes the tag.
    unsigned char tail[EVP_MAX_BLOCK_LENGTH];
    int iFinal = 0;
    const unsigned char* pNewKey = st.bSealRekey ? st.aKey : nullptr;
    st.bSealRekey = false;
    if (EVP_EncryptInit_ex(pCtx, nullptr, nullptr, pNewKey, raw.data()) != 1 ||
        (uLen != 0 && EVP_EncryptUpdate(pCtx, pCipher, &iOut, static_cast<const unsigned char*>(pClear),
                                        static_cast<int>(uLen)) != 1) ||
        EVP_EncryptFinal_ex(pCtx, tail, &iFinal) != 1 || iFinal != 0 || static_cast<size_t>(iOut) != uLen ||
        EVP_CIPHER_CTX_ctrl(pCtx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLen), pCipher + uLen) != 1) {
        st.seal.reset();  // set up afresh for the next value
        return {};
    }
    return EncodeBase64(raw);
}

int AesCipher::Decrypt(const char* pszStored, size_t uLen, void* pOut, size_t* pOutLen) {
    if (pOutLen == nullptr) return -1;
    const size_t uCapacity = *pOutLen;
    *pOutLen = 0;
    State& st = *m_pState;
    if (pszStored == nullptr || !st.bHaveKey) return -1;
    size_t uRawLen = 0;
    if (!DecodeBase64(pszStored, uLen, st.raw, &uRawLen, st.text) || uRawLen < kNonceLen + kTagLen) return -1;
    unsigned char* pRaw = st.raw.data();
    const size_t uClearLen = uRawLen - kNonceLen - kTagLen;
    if (uClearLen > uCapacity || (uClearLen != 0 && pOut == nullptr)) return -1;

    if (!st.open) {
        CipherCtx ctx(EVP_CIPHER_CTX_new());
        if (!ctx || EVP_DecryptInit_ex(ctx.get(), AesGcm(), nullptr, st.aKey, nullptr) != 1) return -1;
        st.open = std::move(ctx);
        st.bOpenRekey = false;
    }
    EVP_CIPHER_CTX* pCtx = st.open.get();
    // Decrypted apart from pOut: the bytes are only known to be genuine once the tag has been checked.
    if (st.clear.size() < uClearLen) st.clear.resize(uClearLen);  // holds no clear bytes between values
    unsigned char* pClear = st.clear.data();
    int iOut = 0;
    unsigned char tail[EVP_MAX_BLOCK_LENGTH];
    int iFinal = 0;
    const unsigned char* pNewKey = st.bOpenRekey ? st.aKey : nullptr;
    st.bOpenRekey = false;
    const bool bOpened = EVP_DecryptInit_ex(pCtx, nullptr, nullptr, pNewKey, pRaw) == 1 &&
                         (uClearLen == 0 || EVP_DecryptUpdate(pCtx, pClear, &iOut, pRaw + kNonceLen,
                                                              static_cast<int>(uClearLen)) == 1) &&
                         EVP_CIPHER_CTX_ctrl(pCtx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagLen),
                                             pRaw + kNonceLen + uClearLen) == 1 &&
                         EVP_DecryptFinal_ex(pCtx, tail, &iFinal) == 1 && iFinal == 0 &&
                         static_cast<size_t>(iOut) == uClearLen;
    if (bOpened && uClearLen != 0) std::memcpy(pOut, pClear, uClearLen);
    if (uClearLen != 0) OPENSSL_cleanse(pClear, uClearLen);
    if (!bOpened) {
        st.open.reset();  // set up afresh for the next value
        return -1;
    }
    *pOutLen = uClearLen;
    return 0;
}

std::string AesEncrypt(const void* pClear, size_t uLen, const unsigned char* pKey) {
    return AesCipher(pKey).Encrypt(pClear, uLen);
}

int AesDecrypt(const char* pszStored, size_t uLen, const unsigned char* pKey, void* pOut, size_t* pOutLen) {
    return AesCipher(pKey).Decrypt(pszStored, uLen, pOut, pOutLen);
}

}  // namespace KelvoSecurity
