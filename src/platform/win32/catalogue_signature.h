#pragma once
// Signatures through the system's catalogues: most of the system's own
// programs carry no signature of their own, but a signed catalogue of the
// system lists their hashes.
#include <windows.h>

#include <optional>
#include <string>

#include "platform/signatures.h"

namespace kavelin::platform::win32 {

// The signature of the catalogue that lists the open file (path is its name,
// as opened), checked offline; nullopt when no catalogue lists it or the
// catalogues cannot be asked. Throws only bad_alloc.
[[nodiscard]] std::optional<Signature> CatalogueSignature(HANDLE file, const std::wstring& path);

}  // namespace kavelin::platform::win32
