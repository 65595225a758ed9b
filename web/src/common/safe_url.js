// Addresses that come from outside data (backend answers, settings) before they reach the page.

// Links are followed only for http and https.
export function safeLinkHref(url) {
  if (typeof url !== 'string') return null;
  try {
    const parsed = new URL(url.trim());
    return parsed.protocol === 'http:' || parsed.protocol === 'https:' ? parsed.href : null;
  } catch {
    return null;
  }
}

// Pictures may also be inline data (an uploaded avatar) or a blob of this page.
export function safeImageSrc(url) {
  if (typeof url !== 'string' || url === '') return null;
  if (/^data:image\/[a-z0-9.+-]+[;,]/i.test(url)) return url;
  if (url.startsWith('blob:')) return url;
  return safeLinkHref(url);
}
