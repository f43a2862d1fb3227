// Protection of the device credentials of OrganizationManager's device file: AES under a key made per
// device and per kind of value from a label word, the owner text and the device id.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "InstallationSettings.h"
#include "OrganizationManager.h"
#include "security/KelvoSecurity.h"

namespace KelvoLogic {

namespace {

std::string LabelWord(const char* pszKey, const char* pszDefault) {
    std::string strLabel = InstallationSettings::Current()->Get(pszKey, pszDefault);
    return strLabel.empty() ? std::string(pszDefault) : strLabel;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

}  // namespace

std::string OrganizationManager::UsernamePrefix() const {
    return LabelWord(USERNAME_LABEL_KEY, USERNAME_LABEL_DEFAULT) + m_strOwner;
}

std::string OrganizationManager::PasswordPrefix() const {
    return LabelWord(PASSWORD_LABEL_KEY, PASSWORD_LABEL_DEFAULT) + m_strOwner;
}

void OrganizationManager::MakeCredentialKey(const std::string& strPrefix, int64_t id, unsigned char* pKey) {
    // The key text is never cut to a fixed buffer: a long owner text cut there would drop the device id
    // and give every device the same key. The id's sixteen upper-case hex digits are appended by hand.
    static const char kHex[] = "0123456789ABCDEF";
    std::vector<char> text(strPrefix.size() + 16);
    std::memcpy(text.data(), strPrefix.data(), strPrefix.size());
    uint64_t uId = static_cast<uint64_t>(id);
    for (int i = 15; i >= 0; --i, uId >>= 4)
        text[strPrefix.size() + static_cast<size_t>(i)] = kHex[uId & 0xF];
    std::string strDigest = KelvoSecurity::Md5Digest(text.data(), text.size());
    std::memset(pKey, 0, KelvoSecurity::AES_KEY_LEN);
    for (size_t i = 0; i < KelvoSecurity::AES_KEY_LEN && 2 * i + 1 < strDigest.size(); ++i) {
        pKey[i] =
            static_cast<unsigned char>(HexValue(strDigest[2 * i]) * 16 + HexValue(strDigest[2 * i + 1]));
    }
}

KelvoSecurity::AesCipher& OrganizationManager::CredentialCipher(const unsigned char* pKey) {
    if (!m_pCipher) {
        m_pCipher.reset(new KelvoSecurity::AesCipher(pKey));
    } else {
        m_pCipher->SetKey(pKey);
    }
    return *m_pCipher;
}

void OrganizationManager::DropCredentialCipher() { m_pCipher.reset(); }

std::string OrganizationManager::EncryptCredential(const std::string& strPrefix, int64_t id,
                                                   const std::string& strClear) {
    unsigned char key[KelvoSecurity::AES_KEY_LEN] = {0};
    MakeCredentialKey(strPrefix, id, key);
    std::string strStored = CredentialCipher(key).Encrypt(strClear.data(), strClear.size());
    std::memset(key, 0, sizeof(key));
    return strStored;
}

std::string OrganizationManager::DecryptCredential(const std::string& strPrefix, int64_t id,
                                                   const std::string& strStored, bool* pbOk) {
    unsigned char key[KelvoSecurity::AES_KEY_LEN] = {0};
    MakeCredentialKey(strPrefix, id, key);
    // The stored text is longer than its clear bytes: they fit in a string of its length, cut after.
    std::string strClear(strStored.size(), '\0');
    size_t uOutLen = strClear.size();
    // A text of another owner, id or label yields nothing here; the caller keeps such a stored text.
    int iRet = CredentialCipher(key).Decrypt(strStored.data(), strStored.size(), &strClear[0], &uOutLen);
    if (pbOk != nullptr) *pbOk = iRet == 0 || strStored.empty();
    std::memset(key, 0, sizeof(key));
    strClear.resize(iRet == 0 ? uOutLen : 0);
    return strClear;
}

}  // namespace KelvoLogic
