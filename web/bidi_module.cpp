// The page's right-to-left order: FriBiDi alone, a module of its own that the page loads only
// with Arabic (its texts are shaped at build time, but a line's order depends on its arguments
// and its breaks). platform/backend/web_page.cpp calls it through its script.
#include <emscripten/emscripten.h>
#include <fribidi.h>

#include <vector>

extern "C" {
// Levels and the visual order (visual place -> character) of `n` characters of one line.
EMSCRIPTEN_KEEPALIVE int cbb_order(const FriBidiChar* text, int n, int rightToLeft,
                                   FriBidiLevel* levels, FriBidiStrIndex* visual);
}

int cbb_order(const FriBidiChar* text, int n, int rightToLeft, FriBidiLevel* levels,
              FriBidiStrIndex* visual) {
  std::vector<FriBidiCharType> types(static_cast<size_t>(n));
  std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
  fribidi_get_bidi_types(text, n, types.data());
  fribidi_get_bracket_types(text, n, types.data(), brackets.data());
  FriBidiParType base = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
  if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels))
    return 0;
  for (int i = 0; i < n; ++i) visual[i] = i;
  return fribidi_reorder_line(0, types.data(), n, 0, base, levels, nullptr, visual) != 0;
}
