// A fetch double for page tests: routes by method and path, records requests.
import { vi } from 'vitest';

export function json(status, body, statusText = '') {
  return new Response(JSON.stringify(body), {
    status,
    statusText,
    headers: { 'Content-Type': 'application/json' },
  });
}

// routes: {"GET /api/auth/me": (request) => Response}
export function stubBackend(routes = {}) {
  const requests = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url, init = {}) => {
      const { pathname } = new URL(url);
      const method = init.method ?? 'GET';
      const request = { url, method, pathname, headers: init.headers ?? {}, body: init.body };
      requests.push(request);
      const route = routes[`${method} ${pathname}`];
      if (!route) throw new TypeError('Failed to fetch');
      return route(request);
    }),
  );
  return requests;
}
