// The backend's answers as the page reads them: every member a view shows is made text here, where
// the answer enters, whatever JSON the service sent in its place.
import { isPlainObject, textOf } from '../common/outside_data.js';

// A web search result: `title`, `snippet`, `url`, `source` and an optional `date`, all text; an item
// that is not an object is no result.
export function searchResultOf(item) {
  if (!isPlainObject(item)) return null;
  const result = {
    title: textOf(item.title),
    snippet: textOf(item.snippet),
    url: textOf(item.url),
    source: textOf(item.source),
  };
  if (item.date !== undefined && item.date !== null) result.date = textOf(item.date);
  return result;
}

export function searchResultsOf(results) {
  return Array.isArray(results) ? results.map(searchResultOf).filter(Boolean) : [];
}

// The user record is kept as received, but for the two members the frame shows.
export function userRecordOf(user) {
  if (!isPlainObject(user)) return null;
  const record = { ...user };
  for (const key of ['username', 'email']) {
    if (record[key] !== undefined && record[key] !== null) record[key] = textOf(record[key]);
  }
  return record;
}

// The generators' and the provider agent's answers are read member by member, each a text, number
// or truth value: a list or an object in their place becomes its JSON text.
export function flatAnswerOf(data) {
  if (!isPlainObject(data)) return {};
  return Object.fromEntries(
    Object.entries(data).map(([key, value]) => [
      key,
      value !== null && typeof value === 'object' ? textOf(value) : value,
    ]),
  );
}
