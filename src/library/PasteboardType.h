#pragma once

// Type identifiers of pasteboard items (what a rich snippet offers to other applications).
namespace zv::PasteboardType {

inline constexpr const char* plainText = "public.utf8-plain-text";
inline constexpr const char* html = "public.html";
inline constexpr const char* rtf = "public.rtf";
inline constexpr const char* png = "public.png";
inline constexpr const char* tiff = "public.tiff";
inline constexpr const char* transient = "org.nspasteboard.TransientType";

} // namespace zv::PasteboardType
