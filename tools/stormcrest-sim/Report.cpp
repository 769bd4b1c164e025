/*
 * Takes snapshots of the running game and turns them into text and pictures. The two view
 * functions copy plain values out of the form and the world, and the JSON functions work from
 * those copies alone, so a line can still be written after the world is gone. The frame picture is
 * different: it reads the form's drawing surface directly at the moment of the call.
 */
#include "Report.h"

#include <charconv>
#include <cstdio>
#include <fstream>

#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "shell/MainForm.h"
#include "world/Fighter.h"

namespace sc::sim {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0.
size_t Utf8Length(const std::string& s, size_t i) {
  // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
  // comparisons below.
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  // A continuation byte (0x80 to 0xBF) cannot start a sequence, and 0xC0, 0xC1 and anything above
  // 0xF4 never occur in valid UTF-8; they all give 0.
  size_t n = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  // Checked before the continuation bytes are read, so a sequence cut off by the end of the text
  // is not read past it.
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // No overlong forms, surrogates or code points beyond U+10FFFF.
  if (n >= 3) {
    // For example, E0 80 80 is an overlong form, ED A0 80 would be the surrogate U+D800, and F4 90
    // 80 80 would be U+110000.
    unsigned char second = byte(i + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
      return 0;
  }
  return n;
}

// to_chars gives the shortest digits that read back as the same float, whatever the locale, so
// 0.1f comes out as 0.1 and the decimal sign is a point.
std::string Number(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

std::string Player(const std::optional<TPlayerState>& p) {
  if (!p) return "null";
  return "{\"x\":" + std::to_string(p->X) + ",\"y\":" + std::to_string(p->Y) + ",\"heading\":" +
         std::to_string(p->Heading) + ",\"throttle\":" + Number(p->Throttle) + ",\"hp\":" +
         std::to_string(p->HitPoints) + ",\"state\":" + std::to_string(p->State) + ",\"type\":" +
         std::to_string(p->Type) + "}";
}

std::string Counts(const TShellView& shell) {
  return "[" + std::to_string(shell.UnitCounts[0]) + "," + std::to_string(shell.UnitCounts[1]) + "," +
         std::to_string(shell.UnitCounts[2]) + "]";
}

const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

// Reads the live player object, so it must be called while the world exists. No pointer is kept in
// the result.
TWorldView ViewWorld(const TMainForm& form) {
  TWorldView view;
  view.Sprites = form.SpriteEngine.Count();
  if (const TFighter* p = Game().PlayerFighter)
    view.Player = TPlayerState{Round(p->X), Round(p->Y), p->PlayerHeading, p->Throttle,
                               p->HitPoints,  p->State,  p->TypeCode};
  return view;
}

TShellView ViewShell(const TMainForm& form) {
  TShellView view;
  view.Score = form.Flight.Score;
  view.SuccessPending = form.Flight.SuccessPending;
  view.AbortPending = form.Flight.AbortPending;
  view.HqMessage = form.Flight.HqMessage;
  for (int i = 0; i < 3; ++i) view.UnitCounts[i] = form.Flight.UnitCounts[i];
  return view;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = Utf8Length(text, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
      out += buffer;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out + "\"";
}

// Line breaks inside the message are escaped by JsonString, so a frame always stays on one line of
// the trace.
std::string TraceLine(int32_t frame, const TWorldView& world, const TShellView& shell) {
  return "{\"frame\":" + std::to_string(frame) + ",\"player\":" + Player(world.Player) +
         ",\"score\":" + std::to_string(shell.Score) + ",\"success_pending\":" + Bool(shell.SuccessPending) +
         ",\"abort_pending\":" + Bool(shell.AbortPending) + ",\"hq_message\":" + JsonString(shell.HqMessage) +
         ",\"unit_counts\":" + Counts(shell) + ",\"sprites\":" + std::to_string(world.Sprites) + "}";
}

std::string Summary(int32_t frames, const char* outcome, const TWorldView& world, const TShellView& shell) {
  return "{\"frames\":" + std::to_string(frames) + ",\"outcome\":" + JsonString(outcome) +
         ",\"score\":" + std::to_string(shell.Score) + ",\"hq_message\":" + JsonString(shell.HqMessage) +
         ",\"unit_counts\":" + Counts(shell) + ",\"player\":" + Player(world.Player) +
         ",\"sprites\":" + std::to_string(world.Sprites) + "}";
}

bool WriteFramePng(TMainForm& form, const std::string& path) {
  const TSurface& surface = form.DXDraw.Surface();
  TIndexedPicture picture;
  picture.Width = surface.Width();
  picture.Height = surface.Height();
  picture.Palette = form.DXDraw.ColorTable;
  picture.Pixels.reserve(static_cast<size_t>(picture.Width) * picture.Height);
  // Copied row by row, taking exactly Width bytes from each, so the pixels end up packed without
  // gaps.
  for (int32_t y = 0; y < picture.Height; ++y)
    picture.Pixels.insert(picture.Pixels.end(), surface.Row8(y), surface.Row8(y) + picture.Width);
  std::vector<uint8_t> png = EncodeIndexedPng(picture);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // The flush pushes buffered bytes out before the state is tested. A file that could not be
  // opened also ends up here as false, since the stream has been in a failed state from the start.
  return static_cast<bool>(out.flush());
}

}  // namespace sc::sim
