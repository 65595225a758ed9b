// The web search before a chat or workspace query: which results are relevant to the text, and the
// block of them that goes into the prompt.
import { webSearch } from '../backend/client.js';

// Words of the text longer than two characters, lower-cased, split at single blanks.
export function keywordsOf(text) {
  return String(text)
    .toLowerCase()
    .split(' ')
    .filter((word) => word.length > 2);
}

// Relevant: the title or snippet holds at least max(1, floor(k / 2)) of the k keywords, each
// keyword counted once whichever of the two holds it. No keywords: nothing is relevant.
export function isRelevant(result, keywords) {
  const haystack = [
    String(result?.title ?? '').toLowerCase(),
    String(result?.snippet ?? '').toLowerCase(),
  ];
  const needed = Math.max(1, Math.floor(keywords.length / 2));
  const hits = keywords.filter(
    (word) => haystack[0].includes(word) || haystack[1].includes(word),
  ).length;
  return hits >= needed;
}

export function searchTextOf(results) {
  const items = results.map((r, i) => `${i + 1}. ${r.title}\n   ${r.snippet}`);
  return `\n\n[웹 검색 결과]\n${items.join('\n\n')}`;
}

// Yields {searchText, sources}; never fails (the client turns every failure into no results).
export async function searchWeb(text, { search = webSearch } = {}) {
  const results = await search(text);
  if (results.length === 0) {
    console.log('[WEB-SEARCH] 검색 결과 없음');
    return { searchText: '', sources: [] };
  }
  const keywords = keywordsOf(text);
  const relevant = results.filter((r) => isRelevant(r, keywords));
  if (relevant.length === 0) {
    console.log('[WEB-SEARCH] 관련 있는 검색 결과 없음:', results.length, '건 중 0건');
    return { searchText: '', sources: [] };
  }
  console.log('[WEB-SEARCH] 관련 검색 결과:', relevant.length, '건');
  return { searchText: searchTextOf(relevant), sources: relevant };
}
