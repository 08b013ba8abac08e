#pragma once
// RSA keys and signatures made by the openssl command line in a temporary folder of this
// process, removed at exit. Each key size is made once per process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "Bytes.h"
#include "framework/crypto/RSASignature.h"
#include "framework/crypto/SHA1.h"
#include "framework/crypto/SHA256.h"

inline std::string shellQuoted(const std::string& s) { return "'" + s + "'"; }

// Runs a command; its output, or a failure of the test when it does not succeed.
inline std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  EXPECT_EQ(status, 0) << command;
  return out;
}

inline void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The hex digits of the colon-separated block that follows "name:" in openssl's key text.
inline std::string hexField(const std::string& text, const std::string& name) {
  size_t at = text.find("\n" + name + ":\n");
  if (at == std::string::npos) return "";
  std::istringstream lines(text.substr(at + name.size() + 3));
  std::string hex, line;
  while (std::getline(lines, line) && !line.empty() && line[0] == ' ') {
    for (char c : line) {
      if (std::isxdigit(static_cast<unsigned char>(c))) hex.push_back(c);
    }
  }
  return hex;
}

struct Key {
  std::string dir;
  std::string privatePem;
  std::string publicPem;
  math_BigInteger__ref n, e, d;
  ArrayRef<int8_t> modulusBytes;  // unsigned, without a leading zero
};

// A folder of this process's own, removed at exit.
inline std::string tempDir() {
  static const struct Folder {
    std::string path;
    Folder() : path(testing::TempDir() + "kv_rsa_XXXXXX") {
      if (!mkdtemp(path.data())) ADD_FAILURE() << "cannot make a temporary folder";
    }
    ~Folder() { std::filesystem::remove_all(path); }
  } folder;
  return folder.path;
}

inline const Key& key(int bits) {
  static std::map<int, Key> keys;
  auto found = keys.find(bits);
  if (found != keys.end()) return found->second;
  Key k;
  k.dir = tempDir() + "/" + std::to_string(bits);
  run("mkdir -p " + shellQuoted(k.dir));
  k.privatePem = k.dir + "/key.pem";
  k.publicPem = k.dir + "/pub.pem";
  run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -out " + shellQuoted(k.privatePem));
  run("openssl pkey -in " + shellQuoted(k.privatePem) + " -pubout -out " + shellQuoted(k.publicPem));
  const std::string text = run("openssl pkey -in " + shellQuoted(k.privatePem) + " -noout -text");
  ArrayRef<int8_t> n = fromHex(hexField(text, "modulus"));  // openssl writes the leading 00 byte
  k.n = new math_BigInteger(n.get());
  k.d = new math_BigInteger(fromHex(hexField(text, "privateExponent")).get());
  k.e = math_BigInteger::valueOf(std::stoll(text.substr(text.find("publicExponent: ") + 16)));
  EXPECT_EQ(k.n->bitLength(), bits);
  k.modulusBytes = kivo_crypto_RSASignature::toBytes(k.n.get(), (bits + 7) / 8);
  return keys.emplace(bits, std::move(k)).first->second;
}

// openssl's signature of message with the given digest ("sha256", "sha1").
inline ArrayRef<int8_t> opensslSign(const Key& k, const std::string& message, const char* digest) {
  const std::string m = k.dir + "/message", s = k.dir + "/signature";
  writeFile(m, message);
  run(std::string("openssl dgst -") + digest + " -sign " + shellQuoted(k.privatePem) + " -out " + shellQuoted(s) + " " + shellQuoted(m));
  return bytesOf(readFile(s));
}

inline kivo_crypto_RSASignature__ref verifier(const Key& k, bool sha256 = true) {
  kivo_crypto_Digest__ref d = sha256 ? kivo_crypto_Digest__ref(new kivo_crypto_SHA256()) : kivo_crypto_Digest__ref(new kivo_crypto_SHA1());
  return new kivo_crypto_RSASignature(d, new kivo_crypto_RSAPublicKey(k.n, k.e), new kivo_crypto_RSAPrivateKey(k.n, k.d));
}

