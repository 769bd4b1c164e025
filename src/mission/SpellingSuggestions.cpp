/*
 * Finds the kind keyword closest to a misspelt word by comparing it with each keyword of the
 * catalogue, and with NONE, by edit distance and by containment.
 */
#include "mission/SpellingSuggestions.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "mission/KindCatalogue.h"
#include "platform/IniUnit.h"

namespace sc {

namespace {

// Counts insertions, deletions and replacements with a single table row; diagonal keeps the value
// from the row above that the previous column overwrote. Two swapped letters cost 2.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string NearestKindKeyword(const std::string& kind) {
  std::vector<std::string> candidates = {"NONE"};
  for (const TKindInfo& k : KindCatalogue())
    if (k.Keyword) candidates.emplace_back(k.Keyword);
  std::string folded = IniFoldName(IniTrim(kind));
  if (folded.empty()) return {};
  std::string best;
  size_t bestDistance = SIZE_MAX;
  for (const std::string& c : candidates) {
    if (c == folded) return c;
    size_t d = EditDistance(folded, c);
    // Short keywords tolerate less: four letters allow one edit (2 < 4) but not two (4 < 4), while
    // five letters allow two.
    bool close = d <= 2 && 2 * d < c.size();
    bool contained = folded.size() >= 3 && (c.find(folded) != std::string::npos || folded.find(c) != std::string::npos);
    if ((close || contained) && d < bestDistance) {
      best = c;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace sc
