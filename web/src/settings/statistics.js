// The arithmetic of the statistics page and the performance monitor: reading the two statistics
// records, their display texts, the samples and the trend-chart points.
export const MAX_SAMPLES = 60;
export const REFRESH_MS = 10_000;

function number(value) {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

// Every member is optional and reads as 0 when missing.
export function readSystemStats(record) {
  const services = record?.services;
  const storage = record?.storage;
  const compute = record?.compute;
  return {
    totalUsers: number(services?.total_users),
    totalQueries: number(services?.total_queries),
    avgExecutionTime: number(services?.avg_execution_time),
    totalSize: number(storage?.total_size),
    totalItems: number(storage?.total_items),
    cachedQueries: number(compute?.cached_queries),
    activeQueries: number(compute?.active_queries),
    cacheTtl: number(compute?.cache_ttl),
  };
}

export function queryHistory(userRecord) {
  return Array.isArray(userRecord?.query_history) ? userRecord.query_history : [];
}

export const megabytes = (bytes) => bytes / 1024 / 1024;
export const megabytesText = (bytes) => `${megabytes(bytes).toFixed(1)} MB`;
export const secondsText = (seconds) => `${number(seconds).toFixed(2)}s`;

// A missing time counts as 0.
export function meanExecutionTime(history) {
  if (history.length === 0) return 0;
  return history.reduce((sum, entry) => sum + number(entry?.execution_time), 0) / history.length;
}

// Percentage of the user's queries answered from the cache; 0 without history.
export function cacheHitRate(userRecord) {
  const history = queryHistory(userRecord);
  if (history.length === 0) return 0;
  return (history.filter((entry) => entry?.cached === true).length / history.length) * 100;
}

export function cacheTtlText(ttl) {
  return ttl ? `${ttl / 60}분` : 'N/A';
}

// The date part of an ISO date and time text.
export function datePart(createdAt) {
  return typeof createdAt === 'string' ? createdAt.split('T')[0] : '';
}

export function makeSample(systemRecord, userRecord, time) {
  const system = readSystemStats(systemRecord);
  return {
    time,
    queryCount: system.totalQueries,
    meanTime: system.avgExecutionTime,
    hitRate: cacheHitRate(userRecord),
    storageMb: megabytes(system.totalSize),
  };
}

export function appendSample(samples, sample) {
  const next = [...samples, sample];
  return next.length > MAX_SAMPLES ? next.slice(next.length - MAX_SAMPLES) : next;
}

// Points of a trend line in a 200 x 60 box: x spreads the values evenly, y scales by the largest
// value (at least 1) into the band from 10 to 50.
export function chartPoints(values) {
  const n = values.length;
  const max = Math.max(1, ...values);
  return values.map((v, i) => [(i / Math.max(n - 1, 1)) * 200, 50 - (v / max) * 40]);
}
