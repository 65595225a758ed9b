// The performance monitor: first load, 10-second refresh, the switch, the charts from two samples.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import PerformanceMonitor from './PerformanceMonitor.jsx';
import { json, stubBackend } from '../test/backend_double.js';

const BASE = 'http://localhost:8000/api';

// Every load answers the next query count; the user's history is two entries, one cached.
function backend({ systemStatus = 200, ttl } = {}) {
  let queries = 0;
  return stubBackend({
    'GET /api/agent/vexil/stats': () => {
      queries += 1;
      return json(systemStatus, {
        services: { total_queries: queries, avg_execution_time: 0.5 },
        storage: { total_size: 1536 * 1024, total_items: 9 },
        compute: {
          cached_queries: 2,
          active_queries: 1,
          ...(ttl === undefined ? {} : { cache_ttl: ttl }),
        },
      });
    },
    'GET /api/agent/vexil/stats/user/u1': () =>
      json(404, { query_history: [{ cached: true }, { cached: false }] }),
  });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

const flush = () => act(() => vi.advanceTimersByTimeAsync(0));
const charts = () => document.querySelectorAll('.trend-chart');

describe('performance monitor', () => {
  it('loads once when shown, parses answers whatever their status, and shows the cards', async () => {
    const requests = backend({ ttl: 300 });
    render(<PerformanceMonitor userId="u1" base={BASE} />);
    await flush();
    expect(requests.map((r) => r.pathname)).toEqual([
      '/api/agent/vexil/stats',
      '/api/agent/vexil/stats/user/u1',
    ]);
    const monitor = screen.getByTestId('performance-monitor');
    expect(monitor).toHaveTextContent('처리량1총 쿼리');
    expect(monitor).toHaveTextContent('응답시간0.50s평균 실행시간');
    // The user statistics answered 404, and are still read.
    expect(monitor).toHaveTextContent('캐시 효율50.0%히트율');
    expect(monitor).toHaveTextContent('저장소1.5 MB총 크기');
    expect(monitor).toHaveTextContent('활성 캐시 항목: 2');
    expect(monitor).toHaveTextContent('활성 쿼리: 1');
    expect(monitor).toHaveTextContent('저장 데이터 항목: 9');
    expect(monitor).toHaveTextContent('캐시 TTL: 5분');
    // One sample draws no chart.
    expect(charts()).toHaveLength(0);
  });

  it('refreshes every 10 seconds; from two samples on it draws the three charts', async () => {
    const requests = backend();
    render(<PerformanceMonitor userId="u1" base={BASE} />);
    await flush();
    await act(() => vi.advanceTimersByTimeAsync(9999));
    expect(requests).toHaveLength(2);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(requests).toHaveLength(4);
    expect([...charts()].map((c) => c.querySelector('.trend-title').textContent)).toEqual([
      '쿼리 처리량 추이',
      '응답시간 추이 (초)',
      '캐시 히트율 추이 (%)',
    ]);
    // Query counts 1 and 2: the second is the largest and sits at the top of the band.
    expect(charts()[0].querySelector('polyline').getAttribute('points')).toBe('0,30 200,10');
    // Mean times 0.5 times 10 on a scale of at least 1.
    expect(charts()[1].querySelector('polyline').getAttribute('points')).toBe('0,10 200,10');
    expect(screen.getByText('캐시 TTL:').parentElement).toHaveTextContent('N/A');
  });

  it('turning auto refresh off loads at once and stops the timer; on starts it again', async () => {
    const requests = backend();
    render(<PerformanceMonitor userId="u1" base={BASE} />);
    await flush();
    await act(async () => screen.getByRole('button', { name: '🟢 활성' }).click());
    await flush();
    expect(requests).toHaveLength(4);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(requests).toHaveLength(4);
    await act(async () => screen.getByRole('button', { name: '⚪ 비활성' }).click());
    await flush();
    expect(requests).toHaveLength(6);
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(requests).toHaveLength(8);
  });

  it('a changed user id or base loads at once; leaving stops the timer', async () => {
    const requests = backend();
    const { rerender, unmount } = render(<PerformanceMonitor userId="u1" base={BASE} />);
    await flush();
    rerender(<PerformanceMonitor userId="u1" base="http://localhost:8000/api" />);
    await flush();
    expect(requests).toHaveLength(2);
    rerender(<PerformanceMonitor userId="u1" base="http://127.0.0.1:8000/api" />);
    await flush();
    expect(requests).toHaveLength(4);
    expect(requests[2].url).toBe('http://127.0.0.1:8000/api/agent/vexil/stats');
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(requests).toHaveLength(4);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('a failed load logs and changes nothing', async () => {
    const requests = stubBackend({
      'GET /api/agent/vexil/stats': () => new Response('<html>', { status: 502 }),
    });
    render(<PerformanceMonitor userId="u1" base={BASE} />);
    await flush();
    expect(requests).toHaveLength(1);
    expect(console.error).toHaveBeenCalledWith('메트릭 로드 실패:', expect.any(String));
    expect(screen.queryByText('처리량')).toBeNull();
    expect(screen.getByRole('button', { name: /새로고침/ })).toBeEnabled();
  });

  it('the refresh button loads at once and is disabled while loading', async () => {
    let release;
    const gate = new Promise((resolve) => (release = resolve));
    const requests = stubBackend({
      'GET /api/agent/vexil/stats': async () => {
        await gate;
        return json(200, {});
      },
      'GET /api/agent/vexil/stats/user/u1': () => json(200, {}),
    });
    render(<PerformanceMonitor userId="u1" base={BASE} />);
    await flush();
    const refresh = screen.getByRole('button', { name: /새로고침/ });
    expect(refresh).toBeDisabled();
    expect(refresh.querySelector('svg')).toHaveClass('spinning');
    await act(async () => release());
    await flush();
    expect(refresh).toBeEnabled();
    await act(async () => refresh.click());
    await flush();
    expect(requests).toHaveLength(4);
  });
});
