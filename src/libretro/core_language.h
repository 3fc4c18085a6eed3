// The core's texts follow the frontend's language: German and French come from the language
// files shipped with Quil (share/quil/languages of the installation the core belongs to);
// any other language is English.
#pragma once

#include <filesystem>

#include "libretro/frontend.h"

namespace quil::libretro {

// The shipped language folder for a core file: share/quil/languages under the first of the
// core's three enclosing folders that has one (prefix/lib/ARCH/libretro/core.so installed,
// build/lib/libretro/core.so in a build tree); empty when none has.
std::filesystem::path ShippedLanguageFolder(const std::filesystem::path& coreFile);

// Selects the language file for the frontend's language (English when it is not shipped).
void SelectFrontendLanguage(const Frontend& f);

}  // namespace quil::libretro
