/*
 * Runs the KelvoSecurity functions against known digests, round trips, damaged input and bad
 * arguments. The tests work only through the public calls and treat the stored text as opaque
 * apart from its Base64 characters. Two helpers carry the shared checks: one decrypts into a
 * pre-filled buffer, and the other takes that result and demands an error, a zero length and an
 * untouched buffer. The last two tests reuse one cipher object and check it against the free
 * functions in both directions, so the two ways of calling must stay interchangeable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "security/KelvoSecurity.h"

namespace {

using KelvoSecurity::AES_KEY_LEN;

// The sixteen listed values need AES_KEY_LEN to be at least 16, or the array does not compile.
const unsigned char kKey[AES_KEY_LEN] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                         0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// Decrypts into a buffer of the stored text's size, as the organisation store does, pre-filled so that
// untouched bytes can be seen.
struct Decrypted {
    int iResult;
    // In and out: the buffer's capacity before the call, the number of clear bytes after it.
    size_t uLen;
    std::vector<unsigned char> buffer;
};

// A null pKey is passed on as it is, which is how the null-key test reaches AesDecrypt.
Decrypted Decrypt(const std::string& strStored, const unsigned char* pKey = kKey) {
    Decrypted out{0, strStored.size(), std::vector<unsigned char>(strStored.size(), 0xA5)};
    out.iResult =
        KelvoSecurity::AesDecrypt(strStored.data(), strStored.size(), pKey, out.buffer.data(), &out.uLen);
    return out;
}

// ASSERT_EQ leaves only this helper, at the first changed byte, so a caller's loop goes on with
// its next case. For an empty stored text the buffer is empty too, and only the result and the
// length are checked.
void ExpectCleanFailure(const Decrypted& out, const std::string& strWhat) {
    EXPECT_NE(out.iResult, 0) << strWhat;
    EXPECT_EQ(out.uLen, 0u) << strWhat;
    for (unsigned char c : out.buffer) ASSERT_EQ(c, 0xA5) << strWhat << ": the output buffer was written";
}

TEST(SecurityTest, Md5DigestMatchesKnownVectors) {
    struct Case {
        std::string strInput;
        const char* pszDigest;
    };
    // The lengths matter as well as the contents. MD5 works on 64-byte blocks and adds at least 9
    // bytes of padding and length: the 62-character input grows to 71 bytes, so only its padding
    // spills into a second block, while the 80-character one has data in two blocks.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1, '\0'), "93b885adfe0da089cdf634904fd59f71"},  // the length counts, not a NUL
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KelvoSecurity::Md5Digest(c.strInput.data(), c.strInput.size()), c.pszDigest) << c.strInput;
    }
    // A null pointer with length 0 counts as the empty message and gives its digest; with length 1
    // it is an error, reported as an empty string.
    EXPECT_EQ(KelvoSecurity::Md5Digest(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(KelvoSecurity::Md5Digest(nullptr, 1), "");
}

TEST(SecurityTest, AesRoundTripGivesBackTheClearBytes) {
    std::string strLong(100000, '\0');
    // The factor 7 is odd, so every 256 consecutive bytes hold each byte value once: index 0 gives
    // 3, index 36 gives 255, and index 37 gives 262, which wraps to 6.
    for (size_t i = 0; i < strLong.size(); ++i) strLong[i] = static_cast<char>(i * 7 + 3);
    const std::string cases[] = {"", "admin", "p@ss w\xC3\xB6rd <&\">", std::string("\0\x01\xFF\0", 4),
                                 strLong};
    for (const std::string& strClear : cases) {
        const std::string strStored = KelvoSecurity::AesEncrypt(strClear.data(), strClear.size(), kKey);
        // Even the empty clear text must give a non-empty stored text, because an empty return is
        // how AesEncrypt reports failure.
        ASSERT_FALSE(strStored.empty());
        EXPECT_GE(strStored.size(), strClear.size());
        EXPECT_EQ(
            strStored.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
        Decrypted out = Decrypt(strStored);
        // An assertion, since uLen marks the end of the clear bytes below only after a success.
        ASSERT_EQ(out.iResult, 0) << strClear.size() << " clear bytes";
        EXPECT_EQ(std::string(out.buffer.begin(), out.buffer.begin() + out.uLen), strClear);
    }
}

TEST(SecurityTest, EachEncryptionOfTheSameTextDiffers) {
    const std::string strFirst = KelvoSecurity::AesEncrypt("admin", 5, kKey);
    const std::string strSecond = KelvoSecurity::AesEncrypt("admin", 5, kKey);
    EXPECT_NE(strFirst, strSecond);
    EXPECT_EQ(Decrypt(strFirst).iResult, 0);
    EXPECT_EQ(Decrypt(strSecond).iResult, 0);
}

TEST(SecurityTest, WrongKeyFailsCleanly) {
    const std::string strStored = KelvoSecurity::AesEncrypt("secret", 6, kKey);
    for (size_t i = 0; i < AES_KEY_LEN; ++i) {
        unsigned char otherKey[AES_KEY_LEN];
        // Starts again from the good key each round, so exactly one bit differs: in round 1, for
        // example, 0x11 becomes 0x10. A key byte that the cipher ignored would show up as a
        // decryption that succeeds.
        std::copy(kKey, kKey + AES_KEY_LEN, otherKey);
        otherKey[i] ^= 0x01;
        ExpectCleanFailure(Decrypt(strStored, otherKey), "key byte " + std::to_string(i) + " changed");
    }
}

TEST(SecurityTest, ChangingAnyCharacterOfTheTextFailsCleanly) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // 6, 7 and 8 clear bytes end the text with two, one and no "=": the last data character then carries
    // 4, 2 or no unused bits, which must count as damage too.
    for (const std::string strClear : {"secret", "secret7", "operator"}) {
        const std::string strStored = KelvoSecurity::AesEncrypt(strClear.data(), strClear.size(), kKey);
        for (size_t i = 0; i < strStored.size(); ++i) {
            std::string strDamaged = strStored;
            const size_t uIndex = kAlphabet.find(strDamaged[i]);
            // Moves to the next character of the alphabet, with "/" wrapping round to "A" and "="
            // replaced by "A". The step of one matters for the last data character: with 4 unused
            // bits, "Q" (010000) becomes "R" (010001), which changes an unused bit and none of the
            // data.
            strDamaged[i] = uIndex == std::string::npos ? 'A' : kAlphabet[(uIndex + 1) % kAlphabet.size()];
            ExpectCleanFailure(Decrypt(strDamaged), strClear + ", character " + std::to_string(i));
        }
    }
}

TEST(SecurityTest, TruncatedExtendedOrForeignTextFailsCleanly) {
    const std::string strStored = KelvoSecurity::AesEncrypt("secret", 6, kKey);
    // Dropping or appending four characters keeps the length a multiple of four, so a check of the
    // length alone would not catch those cases. The inner space replaces the character at index 8,
    // so that text keeps its length as well.
    const struct {
        const char* pszWhat;
        std::string strText;
    } cases[] = {
        {"last character dropped", strStored.substr(0, strStored.size() - 1)},
        {"last block dropped", strStored.substr(0, strStored.size() - 4)},
        {"first block only", strStored.substr(0, 4)},
        {"empty", ""},
        {"block appended", strStored + "AAAA"},
        {"line feed appended", strStored + "\n"},
        {"space in front", " " + strStored},
        {"space inside", strStored.substr(0, 8) + " " + strStored.substr(9)},
        {"not Base64", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"},
        {"Base64 of too few bytes", "YWRtaW4="},
        {"clear text", "admin"},
    };
    for (const auto& c : cases) ExpectCleanFailure(Decrypt(c.strText), c.pszWhat);
}

TEST(SecurityTest, BadArgumentsFailCleanly) {
    const std::string strClear = "operator";
    EXPECT_EQ(KelvoSecurity::AesEncrypt(strClear.data(), strClear.size(), nullptr), "");
    EXPECT_EQ(KelvoSecurity::AesEncrypt(nullptr, 1, kKey), "");
    // Null data with length 0 is the empty text and is sealed like any other; only a null pointer
    // with a non-zero length is refused.
    EXPECT_FALSE(KelvoSecurity::AesEncrypt(nullptr, 0, kKey).empty());

    const std::string strStored = KelvoSecurity::AesEncrypt(strClear.data(), strClear.size(), kKey);
    ExpectCleanFailure(Decrypt(strStored, nullptr), "null key");

    // Seven bytes for eight clear bytes: the call must fail without writing the part that would
    // fit.
    std::vector<unsigned char> buffer(strClear.size() - 1, 0xA5);
    size_t uLen = buffer.size();
    EXPECT_NE(KelvoSecurity::AesDecrypt(strStored.data(), strStored.size(), kKey, buffer.data(), &uLen), 0);
    EXPECT_EQ(uLen, 0u);
    EXPECT_EQ(buffer, std::vector<unsigned char>(strClear.size() - 1, 0xA5)) << "buffer one byte too small";

    // Without a length pointer the capacity is unknown, so the call must return an error.
    EXPECT_NE(KelvoSecurity::AesDecrypt(strStored.data(), strStored.size(), kKey, buffer.data(), nullptr), 0);
}

TEST(SecurityTest, GenerateKeyGivesFreshKeysAndRefusesANullTarget) {
    // Zeroed first, so that a call that reports success without writing a key is caught by the
    // comparison with zero below.
    unsigned char a[KelvoSecurity::AES_KEY_LEN] = {};
    unsigned char b[KelvoSecurity::AES_KEY_LEN] = {};
    ASSERT_EQ(KelvoSecurity::GenerateKey(a, sizeof a), 0);
    ASSERT_EQ(KelvoSecurity::GenerateKey(b, sizeof b), 0);
    EXPECT_NE(std::memcmp(a, b, sizeof a), 0);
    const unsigned char zero[KelvoSecurity::AES_KEY_LEN] = {};
    EXPECT_NE(std::memcmp(a, zero, sizeof a), 0);
    EXPECT_EQ(KelvoSecurity::GenerateKey(nullptr, 16), -1);
    EXPECT_EQ(KelvoSecurity::GenerateKey(a, 0), 0);
    // A generated key works with the cipher.
    std::string strSealed = KelvoSecurity::AesEncrypt("pw", 2, a);
    char szOut[8];
    size_t uLen = sizeof szOut;
    ASSERT_EQ(KelvoSecurity::AesDecrypt(strSealed.c_str(), strSealed.size(), a, szOut, &uLen), 0);
    // Built from uLen, so the test does not rely on a terminating NUL after the clear text.
    EXPECT_EQ(std::string(szOut, uLen), "pw");
}

TEST(SecurityTest, OneCipherSealsAndOpensManyValuesAndGoesOnAfterAFailure) {
    KelvoSecurity::AesCipher cipher(kKey);
    const unsigned char kOther[AES_KEY_LEN] = {1};
    const std::string strForeign = KelvoSecurity::AesEncrypt("x", 1, kOther);
    // (clear text, stored text to open first, whether that opens): a failure in between leaves the
    // cipher usable for the next value.
    const std::vector<std::string> clears = {"", "a", std::string("a\0b", 3), std::string(300, 'z'), "pw"};
    // Keeps each sealed value until the second loop, which opens them all after the cipher has
    // handled other values and failures.
    std::vector<std::string> sealed;
    for (const std::string& strClear : clears) {
        sealed.push_back(cipher.Encrypt(strClear.data(), strClear.size()));
        ASSERT_FALSE(sealed.back().empty());
        // The free function opens what the cipher sealed, and the other way round.
        Decrypted out = Decrypt(sealed.back());
        ASSERT_EQ(out.iResult, 0);
        EXPECT_EQ(std::string(out.buffer.begin(), out.buffer.begin() + static_cast<long>(out.uLen)),
                  strClear);
        std::string strFree = KelvoSecurity::AesEncrypt(strClear.data(), strClear.size(), kKey);
        std::vector<char> buffer(strFree.size());
        size_t uLen = buffer.size();
        ASSERT_EQ(cipher.Decrypt(strFree.data(), strFree.size(), buffer.data(), &uLen), 0);
        EXPECT_EQ(std::string(buffer.data(), uLen), strClear);
        // A foreign value fails cleanly in between.
        uLen = buffer.size();
        // uLen was set back to the capacity just before, because the preceding successful call had
        // left the clear length in it.
        EXPECT_EQ(cipher.Decrypt(strForeign.data(), strForeign.size(), buffer.data(), &uLen), -1);
        EXPECT_EQ(uLen, 0u);
    }
    for (size_t i = 0; i < clears.size(); ++i) {
        std::vector<char> buffer(sealed[i].size());
        size_t uLen = buffer.size();
        ASSERT_EQ(cipher.Decrypt(sealed[i].data(), sealed[i].size(), buffer.data(), &uLen), 0) << i;
        EXPECT_EQ(std::string(buffer.data(), uLen), clears[i]);
    }
    // The last sealed value is also "pw" under the same key, so only a per-call difference can
    // make the two texts unequal.
    EXPECT_NE(cipher.Encrypt("pw", 2), sealed.back());  // a fresh nonce every time
    // A cipher without a key can still be constructed; the error appears in each later call
    // instead.
    KelvoSecurity::AesCipher none(nullptr);
    EXPECT_EQ(none.Encrypt("pw", 2), "");
    size_t uLen = 8;
    char sz[8];
    EXPECT_EQ(none.Decrypt(sealed.back().data(), sealed.back().size(), sz, &uLen), -1);
}

TEST(SecurityTest, OneCipherChangesItsKeyBetweenValues) {
    const unsigned char kOther[AES_KEY_LEN] = {1};
    const std::string strUnderKey = KelvoSecurity::AesEncrypt("one", 3, kKey);
    const std::string strUnderOther = KelvoSecurity::AesEncrypt("two", 3, kOther);
    KelvoSecurity::AesCipher cipher(kKey);
    char sz[8];
    // (key set, stored text, result): each value opens only under its own key, in any order, also
    // right after a failure; a sealed value opens under the key it was sealed with.
    const struct {
        const unsigned char* pKey;
        const std::string* pstrStored;
        int iResult;
    } kCases[] = {{kKey, &strUnderKey, 0},    {kOther, &strUnderKey, -1}, {kOther, &strUnderOther, 0},
                  {kKey, &strUnderOther, -1}, {kKey, &strUnderKey, 0},    {nullptr, &strUnderKey, -1},
                  {kOther, &strUnderOther, 0}};
    for (const auto& c : kCases) {
        // Set for every row, even when the key stays the same, as between the second and third
        // rows. The row after the null key shows that a cipher without a key becomes usable again.
        cipher.SetKey(c.pKey);
        size_t uLen = sizeof sz;
        EXPECT_EQ(cipher.Decrypt(c.pstrStored->data(), c.pstrStored->size(), sz, &uLen), c.iResult);
        if (c.iResult == 0) {
            // Compares the texts, not the pointers, to choose the clear text that belongs to the
            // row.
            EXPECT_EQ(std::string(sz, uLen), *c.pstrStored == strUnderKey ? "one" : "two");
        }
        if (c.pKey == nullptr) {
            EXPECT_EQ(cipher.Encrypt("pw", 2), "");
            // The check below would need a key to open the sealed text with.
            continue;
        }
        const std::string strSealed = cipher.Encrypt("pw", 2);
        uLen = sizeof sz;
        // Opened by the free function with the row's key, so a cipher still sealing under an
        // earlier key would fail here even if it could open its own output.
        ASSERT_EQ(KelvoSecurity::AesDecrypt(strSealed.data(), strSealed.size(), c.pKey, sz, &uLen), 0);
        EXPECT_EQ(std::string(sz, uLen), "pw");
    }
}

}  // namespace
