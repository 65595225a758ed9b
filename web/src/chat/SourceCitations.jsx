// The web sources under an answer: search-page entries left out, each source with its badges,
// snippet and its address (a link only for http and https).
import { safeLinkHref } from '../common/safe_url.js';
import { useLanguage } from '../common/language.js';

export function isListedSource(source) {
  const title = String(source?.title ?? '');
  if (title.includes('검색 결과') || title.includes('Search results')) return false;
  if (title.includes('Google') && title.includes('검색')) return false;
  if (title.includes('Wikipedia') && title.includes('검색')) return false;
  return true;
}

export function urlLabel(url) {
  const text = String(url ?? '');
  return text.length > 80 ? `${text.slice(0, 80)}...` : text;
}

export default function SourceCitations({ sources }) {
  const language = useLanguage();
  const listed = sources.filter(isListedSource);
  if (listed.length === 0) return null;
  return (
    <section className="source-citations" data-testid="source-citations">
      <h4>
        <span aria-hidden="true">🌐</span> {language === 'ko' ? '정보 출처' : 'Sources'}
      </h4>
      <ol>
        {listed.map((source, i) => {
          const href = safeLinkHref(source.url);
          return (
            <li className="source-item" key={`${i}-${source.url}`}>
              <div className="source-head">
                <span className="source-number">{i + 1}.</span>
                <span className="source-title">{source.title}</span>
                <span className="source-badge">{source.source}</span>
                {source.date && <span className="source-badge source-date">{source.date}</span>}
              </div>
              <p className="source-snippet">{source.snippet}</p>
              {href ? (
                <a className="source-link" href={href} target="_blank" rel="noopener noreferrer">
                  {urlLabel(source.url)}
                </a>
              ) : (
                <span className="source-link source-link-text">{urlLabel(source.url)}</span>
              )}
            </li>
          );
        })}
      </ol>
    </section>
  );
}
