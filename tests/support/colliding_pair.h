#pragma once
// Two inputs of 64 bytes made to share one MD5
// (008EE33A9D58B51CFEB425B0959121C9) with different SHA-256: what a program
// and its colliding twin look like to a rule that knows only the MD5.

#include <string>
#include <string_view>

namespace kavelin::test {

inline std::string FromHex(std::string_view hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

inline const std::string kTwinA = FromHex(
    "4dc968ff0ee35c209572d4777b721587d36fa7b21bdc56b74a3dc0783e7b9518"
    "afbfa200a8284bf36e8e4b55b35f427593d849676da0d1555d8360fb5f07fea2");
inline const std::string kTwinB = FromHex(
    "4dc968ff0ee35c209572d4777b721587d36fa7b21bdc56b74a3dc0783e7b9518"
    "afbfa202a8284bf36e8e4b55b35f427593d849676da0d1d55d8360fb5f07fea2");
inline constexpr const char* kTwinsMd5 = "008EE33A9D58B51CFEB425B0959121C9";
inline constexpr const char* kTwinASha256 = "54BCB9A4FDA31E4F254303E3959ACD5E420AD18A80949D56A3000C3716FBD1A0";
inline constexpr const char* kTwinBSha256 = "90774A6455A2BDB7D106E533923ECBEFE81392CA55BED0CE81CFAB2C1A7F0AFE";

}  // namespace kavelin::test
