// Doubles for the ecosystem view's tests: a fake shell holding the native stores in memory, and
// the stand-in backend on a free port with the page's fixed backend address routed to it.
import http from 'node:http';
import { afterAll, afterEach, beforeAll, beforeEach, vi } from 'vitest';
import { configure } from '@testing-library/react';
import { installFakeShell } from './fake_shell.js';
import { startServer } from '../../../standins/backend/server.mjs';

export const CATALOG = [
  {
    id: 'app_zapier',
    name: 'Zapier Connect',
    desc: '9,000+ 앱과 ULVO를 연결하는 범용 자동화',
    category: 'Workflow',
  },
  {
    id: 'app_langgraph',
    name: 'LangGraph Engine',
    desc: '상태 기반 멀티 에이전트 오케스트레이션',
    category: 'Agentic',
  },
  {
    id: 'app_notion',
    name: 'Notion AI Sync',
    desc: '문서 관리 및 지식 베이스 자동 동기화',
    category: 'Document',
  },
];

export function sampleAgents() {
  return [
    {
      id: 'agent_a',
      name: 'Architect',
      category: 'Design',
      status: 'available',
      description: 'plans',
      path: null,
    },
    {
      id: 'agent_b',
      name: 'Reviewer',
      category: 'Quality',
      status: 'installed',
      description: 'reviews',
      path: null,
    },
    {
      id: 'agent_c',
      name: 'Docs',
      category: 'Design',
      status: 'enabled',
      description: 'writes',
      path: null,
    },
  ];
}

// A fake shell whose commands keep the stores of one visit; `commands` entries replace the defaults.
// Answers the folder picker with `picked` (a path, null for a cancel, or a function).
export function ecosystemShell({ commands = {}, picked = null, shell = {} } = {}) {
  const state = {
    projects: [
      {
        id: 'p1',
        name: 'ULVO Platform',
        path: '/srv/ulvo',
        description: 'AI Reasoning Infrastructure',
      },
    ],
    skills: [],
    connectors: [],
    installed: [],
    agents: sampleAgents(),
    oauth: [],
    images: [],
  };
  const defaults = {
    get_projects: () => state.projects,
    get_skills: () => state.skills,
    get_connectors: () => state.connectors,
    get_available_apps: () => CATALOG,
    get_installed_apps: () => state.installed,
    discover_agents: () => state.agents,
    get_oauth_services: () => state.oauth,
    get_image_history: () => state.images,
    add_project: ({ name, path, description }) => {
      const project = { id: `proj_${state.projects.length + 1}`, name, path, description };
      state.projects = [...state.projects, project];
      return project;
    },
    add_skill: ({ name, capability }) => {
      const skill = { id: `skill_${state.skills.length + 1}`, name, capability, status: 'active' };
      state.skills = [...state.skills, skill];
      return skill;
    },
    add_connector: ({ name, serviceType }) => {
      const connector = {
        id: `conn_${state.connectors.length + 1}`,
        name,
        service_type: serviceType,
        status: 'connected',
      };
      state.connectors = [...state.connectors, connector];
      return connector;
    },
    install_agent: ({ agentId }) => {
      state.agents = state.agents.map((a) =>
        a.id === agentId ? { ...a, status: 'installed' } : a,
      );
      return null;
    },
    enable_agent: ({ agentId }) => {
      state.agents = state.agents.map((a) => (a.id === agentId ? { ...a, status: 'enabled' } : a));
      return null;
    },
    setup_oauth: ({ service }) => {
      state.oauth = [
        ...state.oauth,
        { id: `oauth_${service}`, service, status: 'connected', created_at: null, scopes: null },
      ];
      return null;
    },
    delete_image: ({ imageId }) => {
      state.images = state.images.filter((i) => i.id !== imageId);
      return null;
    },
  };
  const fake = installFakeShell({
    commands: { ...defaults, ...commands },
    shell: {
      'dialog.open': (args) => (typeof picked === 'function' ? picked(args) : picked),
      'shell.open': () => null,
      ...shell,
    },
  });
  return {
    state,
    requests: fake.requests,
    invoked: (cmd) =>
      fake.requests.filter((r) => r.kind === 'invoke' && (cmd === undefined || r.cmd === cmd)),
  };
}

// fetch over a fresh connection each time. Node's fetch reuses idle connections, and on a busy
// machine the server may close one just as it is reused, which fails a request at random.
function forward(url, init = {}) {
  return new Promise((resolve, reject) => {
    const request = http.request(
      url,
      { method: init.method ?? 'GET', headers: init.headers ?? {}, agent: false },
      (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('error', (err) => reject(new TypeError('fetch failed', { cause: err })));
        res.on('end', () => {
          const empty = [101, 204, 205, 304].includes(res.statusCode);
          const headers = Object.entries(res.headers).map(([k, v]) => [
            k,
            Array.isArray(v) ? v.join(', ') : String(v),
          ]);
          const body = empty ? null : Buffer.concat(chunks);
          resolve(
            new Response(body, {
              status: res.statusCode,
              statusText: res.statusMessage ?? '',
              headers,
            }),
          );
        });
      },
    );
    request.on('error', (err) => reject(new TypeError('fetch failed', { cause: err })));
    if (typeof init.body === 'string') request.write(init.body);
    request.end();
  });
}

// These tests drive whole flows through a real server and share the machine with other builds:
// wait on conditions generously rather than fail on a slow turn.
export const FLOW_TIMEOUT_MS = 60_000;
configure({ asyncUtilTimeout: 15_000 });

// The stand-in backend on a free port. route() (per test: stubbed globals end with each test)
// sends fetch of the page's fixed addresses there and records each request with its parsed body.
export async function standinBackend() {
  const server = await startServer({ port: 0, out: { write() {} } });
  const requests = [];
  const route = () =>
    vi.stubGlobal('fetch', (url, init = {}) => {
      const target = new URL(url);
      requests.push({
        url: String(url),
        method: init.method ?? 'GET',
        path: target.pathname,
        headers: init.headers ?? null,
        body: typeof init.body === 'string' ? JSON.parse(init.body) : null,
      });
      return forward(`${server.url}${target.pathname}${target.search}`, init);
    });
  const control = (path, body) =>
    forward(`${server.url}${path}`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(body ?? {}),
    }).then((r) => r.json());
  return {
    requests,
    route,
    fail: (rules) => control('/__control/fail', rules),
    reset: () => control('/__control/reset', { keep_data: true }),
    close: () => server.close(),
  };
}

// The stand-in backend of a whole test file: started once, routed for each test (with console
// errors silenced), its failure rules reset and its request log emptied after each.
export function standinBackendForFile() {
  const backend = {};
  beforeAll(async () => {
    Object.assign(backend, await standinBackend());
  });
  afterAll(() => backend.close?.());
  beforeEach(() => {
    backend.route();
    vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(async () => {
    await backend.reset();
    backend.requests.length = 0;
  });
  return backend;
}

// window.alert and window.confirm as spies; confirm answers `answer`.
export function spyBoxes({ answer = true } = {}) {
  const alerts = vi.spyOn(window, 'alert').mockImplementation(() => {});
  const confirms = vi.spyOn(window, 'confirm').mockImplementation(() => answer);
  return {
    alerts,
    confirms,
    texts: () => alerts.mock.calls.map((c) => c[0]),
  };
}
