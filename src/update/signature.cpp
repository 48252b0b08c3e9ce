// Ed25519 signatures through OpenSSL.
#include "update/signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QFile>
#include <memory>
#include <stdexcept>

#include "platform/settings.h"

namespace kodex::update {

namespace {

// The raw sizes of an Ed25519 public key and of an Ed25519 signature.
constexpr size_t kKeySize = 32;
constexpr size_t kSignatureSize = 64;

// Deleters for the unique_ptr aliases, so keys and contexts are freed on every path, including
// throws.
struct tkeyfree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct tctxfree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using tkey = std::unique_ptr<EVP_PKEY, tkeyfree>;
using tctx = std::unique_ptr<EVP_MD_CTX, tctxfree>;

// Reads the whole PEM file into memory and parses it from a memory BIO. The BIO is freed at once,
// while text is still alive. A readable key of another type, such as RSA, is refused like an
// unreadable one.
tkey readPrivateKey(const QString& pem) {
    QFile file(pem);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Klíč %1 nelze přečíst").arg(pem).toStdString());
    const QByteArray text = file.readAll();
    BIO* bio = BIO_new_mem_buf(text.constData(), static_cast<int>(text.size()));
    tkey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        throw std::runtime_error(
            QStringLiteral("Soubor %1 není soukromý klíč Ed25519").arg(pem).toStdString());
    return key;
}

}  // namespace

// Decodes the Base64 setting after trimming it. Only a result of exactly 32 bytes counts: 44
// Base64 characters decode to 32 bytes; anything else gives an empty key.
QByteArray configuredPublicKey() {
    const QByteArray key = QByteArray::fromBase64(
        systemValue(QStringLiteral("UpdatePublicKey")).toString().trimmed().toLatin1());
    return key.size() == static_cast<qsizetype>(kKeySize) ? key : QByteArray();
}

bool verifySignature(const QByteArray& message, const QByteArray& signature,
                     const QByteArray& publicKey) {
    // Wrong lengths return false before OpenSSL is touched. An empty configured key therefore
    // never verifies anything.
    if (publicKey.size() != static_cast<qsizetype>(kKeySize) ||
        signature.size() != static_cast<qsizetype>(kSignatureSize))
        return false;
    tkey key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()),
        kKeySize));
    tctx ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    // Ed25519 takes no separate digest, so the digest is nullptr and the whole message is verified
    // in one EVP_DigestVerify call rather than in update steps.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    // Only 1 counts as valid; both 0 (a bad signature) and a negative value (an error) give false.
    return EVP_DigestVerify(
               ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
               kSignatureSize, reinterpret_cast<const unsigned char*>(message.constData()),
               static_cast<size_t>(message.size())) == 1;
}

// size goes in as the buffer's capacity and comes back as the length written. Any length other
// than 64 is treated like a failed call.
QByteArray signMessage(const QByteArray& message, const QString& privateKeyPem) {
    const tkey key = readPrivateKey(privateKeyPem);
    tctx ctx(EVP_MD_CTX_new());
    QByteArray signature(static_cast<qsizetype>(kSignatureSize), '\0');
    size_t size = kSignatureSize;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<size_t>(message.size())) != 1 ||
        size != kSignatureSize)
        throw std::runtime_error(QStringLiteral("Archiv programu nelze podepsat").toStdString());
    return signature;
}

// Extracts the 32 raw public-key bytes from the private key. This is the form that verifySignature
// and configuredPublicKey expect.
QByteArray publicKeyOf(const QString& privateKeyPem) {
    const tkey key = readPrivateKey(privateKeyPem);
    QByteArray raw(static_cast<qsizetype>(kKeySize), '\0');
    size_t size = kKeySize;
    if (EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(raw.data()),
                                    &size) != 1 ||
        size != kKeySize)
        throw std::runtime_error(QStringLiteral("Veřejný klíč nelze zjistit").toStdString());
    return raw;
}

}  // namespace kodex::update
