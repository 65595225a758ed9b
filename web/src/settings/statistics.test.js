// The statistics arithmetic: means, hit rates, TTL and size texts, the 60-sample cap, chart points.
import { describe, expect, it } from 'vitest';
import {
  MAX_SAMPLES,
  appendSample,
  cacheHitRate,
  cacheTtlText,
  chartPoints,
  datePart,
  makeSample,
  meanExecutionTime,
  megabytesText,
  readSystemStats,
  secondsText,
} from './statistics.js';
import { monitorReducer } from './use_performance_monitor.js';

describe('statistics arithmetic', () => {
  it.each([
    [
      'three times',
      [{ execution_time: 1.0 }, { execution_time: 2.0 }, { execution_time: 4.0 }],
      '2.33s',
    ],
    ['a missing time counts as 0', [{ execution_time: 3 }, {}], '1.50s'],
    [
      'a time that is not a number counts as 0',
      [{ execution_time: '9' }, { execution_time: 1 }],
      '0.50s',
    ],
    ['empty history', [], '0.00s'],
  ])('mean execution time: %s', (_name, history, text) => {
    expect(secondsText(meanExecutionTime(history))).toBe(text);
  });

  it.each([
    ['all cached false', { query_history: [{ cached: false }, { cached: false }] }, '0.0'],
    ['one of three', { query_history: [{ cached: true }, { cached: false }, {}] }, '33.3'],
    [
      'only true counts, not truthy',
      { query_history: [{ cached: 'yes' }, { cached: true }] },
      '50.0',
    ],
    ['empty history', { query_history: [] }, '0.0'],
    ['no record', null, '0.0'],
  ])('cache hit rate: %s', (_name, user, text) => {
    expect(cacheHitRate(user).toFixed(1)).toBe(text);
  });

  it.each([
    [300, '5분'],
    [90, '1.5분'],
    [0, 'N/A'],
    [undefined, 'N/A'],
  ])('cache TTL %s reads %s', (ttl, text) => {
    expect(cacheTtlText(readSystemStats({ compute: { cache_ttl: ttl } }).cacheTtl)).toBe(text);
  });

  it('reads every missing member of the system record as 0', () => {
    expect(readSystemStats({ services: { total_queries: 7 } })).toEqual({
      totalUsers: 0,
      totalQueries: 7,
      avgExecutionTime: 0,
      totalSize: 0,
      totalItems: 0,
      cachedQueries: 0,
      activeQueries: 0,
      cacheTtl: 0,
    });
    expect(readSystemStats(null).totalQueries).toBe(0);
  });

  it.each([
    [0, '0.0 MB'],
    [1024 * 1024, '1.0 MB'],
    [5 * 1024 * 1024 + 300 * 1024, '5.3 MB'],
  ])('%s bytes are %s', (bytes, text) => {
    expect(megabytesText(bytes)).toBe(text);
  });

  it.each([
    ['2024-05-01T10:20:30Z', '2024-05-01'],
    ['2024-05-01', '2024-05-01'],
    [undefined, ''],
  ])('date part of %s', (text, date) => {
    expect(datePart(text)).toBe(date);
  });
});

describe('samples', () => {
  it('a sample takes the query count, mean time, hit rate and storage in MB', () => {
    const system = {
      services: { total_queries: 12, avg_execution_time: 0.25 },
      storage: { total_size: 2 * 1024 * 1024 },
    };
    const user = { query_history: [{ cached: true }, { cached: false }] };
    expect(makeSample(system, user, 5)).toEqual({
      time: 5,
      queryCount: 12,
      meanTime: 0.25,
      hitRate: 50,
      storageMb: 2,
    });
  });

  it('keeps 60 samples at most: the sixty-first drops the oldest', () => {
    let samples = [];
    for (let i = 1; i <= MAX_SAMPLES; i += 1) samples = appendSample(samples, { time: i });
    expect(samples).toHaveLength(60);
    samples = appendSample(samples, { time: 61 });
    expect(samples).toHaveLength(60);
    expect(samples[0].time).toBe(2);
    expect(samples[59].time).toBe(61);
  });

  it('the monitor appends one sample per load and counts overlapping loads', () => {
    let state = { samples: [], current: null, inFlight: 0 };
    state = monitorReducer(state, { type: 'start' });
    state = monitorReducer(state, { type: 'start' });
    state = monitorReducer(state, {
      type: 'loaded',
      system: { services: { total_queries: 1 } },
      user: null,
      time: 1,
    });
    state = monitorReducer(state, { type: 'end' });
    expect(state.inFlight).toBe(1);
    state = monitorReducer(state, {
      type: 'loaded',
      system: { services: { total_queries: 2 } },
      user: null,
      time: 2,
    });
    state = monitorReducer(state, { type: 'end' });
    expect(state.inFlight).toBe(0);
    expect(state.samples.map((s) => s.queryCount)).toEqual([1, 2]);
    expect(state.current.time).toBe(2);
  });
});

describe('chart points', () => {
  it.each([
    [
      'spread over 200 and scaled by the largest value',
      [0, 5, 10],
      [
        [0, 50],
        [100, 30],
        [200, 10],
      ],
    ],
    [
      'values below 1 scale by 1',
      [0, 0.5],
      [
        [0, 50],
        [200, 30],
      ],
    ],
    ['one value sits at x 0', [3], [[0, 10]]],
    [
      'all zero lie on the base line',
      [0, 0],
      [
        [0, 50],
        [200, 50],
      ],
    ],
  ])('%s', (_name, values, points) => {
    expect(chartPoints(values)).toEqual(points);
  });
});
