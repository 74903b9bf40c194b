#pragma once

namespace kavelin::platform {
// A window handle (HWND) as the portable code passes it around; nullptr for none.
using NativeWindow = void*;
}  // namespace kavelin::platform
