// Detached Ed25519 signatures of program archives, through OpenSSL.
//
// A program archive holds code that will run, so it is used only when its signature
// (a00_program.zip.sig, the 64 raw bytes of an Ed25519 signature of the whole archive)
// verifies against the publisher's public key. The key lives in the machine's settings under
// "UpdatePublicKey": the 32 raw bytes of the Ed25519 public key in Base64. Without a key no
// program update is ever offered; data updates work as before.
#pragma once

#include <QByteArray>
#include <QString>

namespace kodex::update {

// The public key of the machine's settings (32 bytes), empty when none or not valid Base64 of
// 32 bytes.
QByteArray configuredPublicKey();

// True when signature is a valid Ed25519 signature of message under publicKey (32 raw bytes).
bool verifySignature(const QByteArray& message, const QByteArray& signature,
                     const QByteArray& publicKey);

// Signs message with the Ed25519 private key in the PEM file privateKeyPem (publisher's
// tools). Raises std::runtime_error (Czech text) when the key cannot be read or used.
QByteArray signMessage(const QByteArray& message, const QString& privateKeyPem);

// The raw 32-byte public key of the Ed25519 private key in the PEM file. Raises
// std::runtime_error.
QByteArray publicKeyOf(const QString& privateKeyPem);

}  // namespace kodex::update
