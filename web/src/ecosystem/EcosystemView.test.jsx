// The ecosystem view against a fake shell and the stand-in backend: loading, projects, discovered
// agents, skills and connectors, apps, OAuth, texts and web mode.
import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import EcosystemView from './EcosystemView.jsx';
import { projectNameOf } from './ecosystem_actions.js';
import { filterCatalog } from './AppsTab.jsx';
import {
  CATALOG,
  FLOW_TIMEOUT_MS,
  ecosystemShell,
  spyBoxes,
  standinBackendForFile,
} from '../test/ecosystem_fixture.js';
import { SHELL_UNAVAILABLE } from '../shell/transport.js';
import { LanguageContext } from '../common/language.js';

vi.setConfig({ testTimeout: FLOW_TIMEOUT_MS });

const backend = standinBackendForFile();

async function openTab(user, name, sub) {
  await user.click(screen.getByRole('tab', { name }));
  if (sub) await user.click(screen.getByRole('tab', { name: sub }));
}

describe('loading', () => {
  it('reads four stores one after another, then starts four loads together and the detection', async () => {
    const log = [];
    const gates = {};
    const gated = (name, value) => () => {
      log.push(`start ${name}`);
      return new Promise((resolve) => {
        gates[name] = () => {
          log.push(`end ${name}`);
          resolve(value);
        };
      });
    };
    const names = ['get_projects', 'get_skills', 'get_connectors', 'get_available_apps'];
    const together = [
      'get_installed_apps',
      'discover_agents',
      'get_oauth_services',
      'get_image_history',
    ];
    const commands = Object.fromEntries([...names, ...together].map((n) => [n, gated(n, [])]));
    const shell = ecosystemShell({ commands });
    render(<EcosystemView />);

    for (const name of names) {
      await waitFor(() => expect(log.at(-1)).toBe(`start ${name}`));
      // Nothing else starts while it runs.
      expect(log.filter((l) => l.startsWith('start')).length).toBe(names.indexOf(name) + 1);
      gates[name]();
    }
    await waitFor(() => expect(together.every((n) => log.includes(`start ${n}`))).toBe(true));
    expect(log.filter((l) => l.startsWith('end')).length).toBe(4);
    await waitFor(() =>
      expect(backend.requests.map((r) => `${r.method} ${r.path}`)).toEqual([
        'GET /api/agent/detect',
      ]),
    );
    // The plain GET form on the host name, without headers.
    expect(backend.requests[0].url).toBe('http://localhost:8000/api/agent/detect');
    expect(backend.requests[0].headers).toBeNull();
    // The history is asked for without a limit, so the command's default applies.
    expect(shell.invoked('get_image_history')[0].args).toEqual({});
    together.forEach((n) => gates[n]());
  });

  it('a failed load logs its command and empties only its own list', async () => {
    ecosystemShell({
      commands: {
        get_skills: () => {
          throw 'skills.json: 권한 없음';
        },
        discover_agents: () => {
          throw 'boom';
        },
      },
    });
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    expect(await screen.findByText('ULVO Platform')).toBeInTheDocument();
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith(
        '[Ecosystem] get_skills failed:',
        'skills.json: 권한 없음',
      ),
    );
    expect(console.error).toHaveBeenCalledWith('[Ecosystem] discover_agents failed:', 'boom');
    await openTab(user, '확장');
    expect(screen.getByText('발견된 에이전트 (0)')).toBeInTheDocument();
  });

  it('a failed detection keeps the map; a detection that cannot complete is logged', async () => {
    await backend.fail([
      {
        path: '/api/agent/detect',
        status: 200,
        body: { detected_agents: { 'GPT-4': { installed: true } } },
      },
      { path: '/api/agent/detect', status: 500 },
      { path: '/api/agent/detect', mode: 'drop' },
    ]);
    ecosystemShell({ picked: '/work/a' });
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장');
    await user.click(screen.getByRole('button', { name: '에이전트 추가' }));
    await waitFor(() => expect(tile('openai')).toBeEnabled());
    // Two more loads: one answered 500, one dropped; the map from the first stays.
    await openTab(user, '프로젝트');
    await user.click(screen.getByText('새 프로젝트 추가'));
    await waitFor(() =>
      expect(backend.requests.filter((r) => r.path === '/api/agent/detect').length).toBe(2),
    );
    await user.click(screen.getByText('새 프로젝트 추가'));
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith(
        '[Ecosystem] detect_agents failed:',
        expect.anything(),
      ),
    );
    // The add form stayed open: the view keeps its state while it is shown.
    await openTab(user, '확장');
    expect(tile('openai')).toBeEnabled();
    expect(tile('google')).toBeDisabled();
  });
});

function tile(provider) {
  return document.querySelector(`[data-provider="${provider}"]`);
}

describe('projects', () => {
  it.each([
    ['/home/kim/work/vexil', 'vexil'],
    ['/home/kim/work/vexil/', 'New Project'],
    ['/', 'New Project'],
    ['relative', 'relative'],
    ['/home/kim/한글 폴더', '한글 폴더'],
  ])('the folder %s is named %s', (path, name) => {
    expect(projectNameOf(path)).toBe(name);
  });

  it('the picker asks for one folder; the chosen one is added and shown after the reload', async () => {
    const shell = ecosystemShell({ picked: '/home/kim/work/vexil' });
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await screen.findByText('ULVO Platform');
    await user.click(screen.getByText('새 프로젝트 추가'));
    expect(await screen.findByText('vexil')).toBeInTheDocument();
    expect(screen.getByText('/home/kim/work/vexil')).toBeInTheDocument();
    const picker = shell.requests.find((r) => r.op === 'dialog.open');
    expect(picker.args).toEqual({
      directory: true,
      multiple: false,
      title: '새 프로젝트 폴더 선택',
    });
    expect(shell.invoked('add_project').map((r) => r.args)).toEqual([
      { name: 'vexil', path: '/home/kim/work/vexil', description: 'ULVO Vexil 자율 코딩 프로젝트' },
    ]);
    expect(shell.invoked('get_projects').length).toBe(2);
    expect(boxes.texts()).toEqual([]);
  });

  it('a cancelled picker adds nothing', async () => {
    const shell = ecosystemShell({ picked: null });
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await screen.findByText('ULVO Platform');
    await user.click(screen.getByText('새 프로젝트 추가'));
    await waitFor(() => expect(shell.requests.some((r) => r.op === 'dialog.open')).toBe(true));
    expect(shell.invoked('add_project')).toEqual([]);
    expect(boxes.texts()).toEqual([]);
  });

  it.each([
    [
      'the store refuses',
      {
        add_project: () => {
          throw '권한이 거부되었습니다 (os error 13)';
        },
      },
      {},
      '프로젝트 추가 실패: 권한이 거부되었습니다 (os error 13)',
    ],
    [
      'the picker fails',
      {},
      {
        'dialog.open': () => {
          throw 'dialog failed';
        },
      },
      '프로젝트 추가 실패: dialog failed',
    ],
  ])('%s: alerted', async (_name, commands, shellOps, text) => {
    ecosystemShell({ picked: '/x/y', commands, shell: shellOps });
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await user.click(screen.getByText('새 프로젝트 추가'));
    await waitFor(() => expect(boxes.texts()).toEqual([text]));
  });
});

describe('discovered agents', () => {
  it('filters by category chips in order of first appearance', async () => {
    ecosystemShell();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장');
    const section = await screen.findByTestId('discovered-agents');
    await within(section).findByText('Architect');
    const chips = within(section)
      .getAllByRole('button')
      .filter((b) => b.className.includes('eco-chip'));
    expect(chips.map((c) => c.textContent)).toEqual(['모두', 'Design', 'Quality']);
    await user.click(chips[1]);
    expect(within(section).queryByText('Reviewer')).toBeNull();
    expect(within(section).getByText('Docs')).toBeInTheDocument();
    await user.click(chips[0]);
    expect(within(section).getByText('Reviewer')).toBeInTheDocument();
    const badges = [...section.querySelectorAll('.eco-badge')].map((b) => b.textContent);
    expect(badges).toEqual(['설치 가능', '설치됨', '활성화됨']);
    expect(within(section).getByRole('button', { name: '활성화됨' })).toBeDisabled();
  });

  it.each([
    [
      'install',
      'Architect',
      '설치',
      'install_agent',
      'agent_a',
      '✅ Architect 에이전트가 설치되었습니다.',
    ],
    [
      'enable',
      'Reviewer',
      '활성화',
      'enable_agent',
      'agent_b',
      '✅ Reviewer 에이전트가 활성화되었습니다.',
    ],
  ])(
    '%s: the command with the id, a reload and the alert',
    async (_name, agentName, button, cmd, id, text) => {
      const shell = ecosystemShell();
      const boxes = spyBoxes();
      const user = userEvent.setup({ delay: null });
      render(<EcosystemView />);
      await openTab(user, '확장');
      const card = (await screen.findByText(agentName)).closest('.discovered-agent');
      await user.click(within(card).getByRole('button', { name: button }));
      await waitFor(() => expect(boxes.texts()).toEqual([text]));
      expect(shell.invoked(cmd).map((r) => r.args)).toEqual([{ agentId: id }]);
      await waitFor(() => expect(shell.invoked('discover_agents').length).toBe(2));
    },
  );

  it.each([
    [
      'install',
      'Architect',
      '설치',
      {
        install_agent: () => {
          throw '에이전트 설치 실패: LookupError\n';
        },
      },
      '에이전트 설치 실패: 에이전트 설치 실패: LookupError\n',
    ],
    [
      'enable',
      'Reviewer',
      '활성화',
      {
        enable_agent: () => {
          throw '에이전트 활성화 오류: No such file';
        },
      },
      '에이전트 활성화 실패: 에이전트 활성화 오류: No such file',
    ],
  ])(
    '%s failure: alerted with the command error, no reload',
    async (_name, agentName, button, commands, text) => {
      const shell = ecosystemShell({ commands });
      const boxes = spyBoxes();
      const user = userEvent.setup({ delay: null });
      render(<EcosystemView />);
      await openTab(user, '확장');
      const card = (await screen.findByText(agentName)).closest('.discovered-agent');
      await user.click(within(card).getByRole('button', { name: button }));
      await waitFor(() => expect(boxes.texts()).toEqual([text]));
      expect(shell.invoked('discover_agents').length).toBe(1);
    },
  );
});

describe('skills and connectors', () => {
  it('a skill: both fields required, then add_skill, the form closes and the list reloads', async () => {
    const shell = ecosystemShell();
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장', '스킬');
    await user.click(screen.getByText('새로운 스킬(Skill) 추가하기'));
    await user.type(screen.getByPlaceholderText('스킬 이름 (예: GitHub Search)'), 'GitHub Search');
    await user.click(screen.getByRole('button', { name: '스킬 등록하기' }));
    expect(boxes.texts()).toEqual(['모든 필드를 입력해 주세요.']);
    expect(shell.invoked('add_skill')).toEqual([]);
    await user.type(screen.getByPlaceholderText('스킬 설명 (기능 중심)'), '저장소 검색');
    await user.click(screen.getByRole('button', { name: '스킬 등록하기' }));
    expect(await screen.findByText('저장소 검색')).toBeInTheDocument();
    expect(shell.invoked('add_skill').map((r) => r.args)).toEqual([
      { name: 'GitHub Search', capability: '저장소 검색' },
    ]);
    expect(screen.queryByTestId('extension-form')).toBeNull();
    expect(screen.getByText('ACTIVE')).toBeInTheDocument();
    // Reopened, the form is empty again.
    await user.click(screen.getByText('새로운 스킬(Skill) 추가하기'));
    expect(screen.getByPlaceholderText('스킬 이름 (예: GitHub Search)')).toHaveValue('');
  });

  it('a connector of type github is stored with service_type github and shown under its name', async () => {
    const shell = ecosystemShell();
    spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장', '커넥터');
    await user.click(screen.getByText('커넥터 연결', { selector: 'span' }));
    await user.type(screen.getByPlaceholderText('이름 (예: My Slack)'), 'My Repo');
    await user.type(screen.getByPlaceholderText('종류 (예: github, slack)'), 'github');
    await user.click(screen.getByRole('button', { name: '연결' }));
    const card = (await screen.findByText('My Repo')).closest('.connector-card');
    expect(within(card).getByText('github')).toBeInTheDocument();
    expect(within(card).getByText('● CONNECTED')).toBeInTheDocument();
    expect(shell.invoked('add_connector').map((r) => r.args)).toEqual([
      { name: 'My Repo', serviceType: 'github' },
    ]);
    expect(shell.state.connectors[0].service_type).toBe('github');
  });

  it('a failure is alerted and keeps the form and its fields', async () => {
    ecosystemShell({
      commands: {
        add_skill: () => {
          throw 'EOF while parsing a value at line 1 column 0';
        },
      },
    });
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장', '스킬');
    await user.click(screen.getByText('새로운 스킬(Skill) 추가하기'));
    await user.type(screen.getByPlaceholderText('스킬 이름 (예: GitHub Search)'), 'a');
    await user.type(screen.getByPlaceholderText('스킬 설명 (기능 중심)'), 'b');
    await user.click(screen.getByRole('button', { name: '스킬 등록하기' }));
    await waitFor(() =>
      expect(boxes.texts()).toEqual(['추가 실패: EOF while parsing a value at line 1 column 0']),
    );
    expect(screen.getByPlaceholderText('스킬 이름 (예: GitHub Search)')).toHaveValue('a');
  });
});

describe('apps', () => {
  it.each([
    ['', 'All', ['app_zapier', 'app_langgraph', 'app_notion']],
    ['ZAPIER', 'All', ['app_zapier']],
    ['오케스트레이션', 'All', ['app_langgraph']],
    ['  notion ', 'All', ['app_notion']],
    ['', 'Agentic', ['app_langgraph']],
    ['zapier', 'Agentic', []],
  ])('search %j in %s', (search, category, ids) => {
    expect(filterCatalog(CATALOG, search, category).map((a) => a.id)).toEqual(ids);
  });

  it('shows the catalog filtered by search and category, and the installed apps', async () => {
    const shell = ecosystemShell();
    shell.state.installed = [
      {
        id: 'app_notion',
        name: 'Notion AI Sync',
        desc: 'd',
        category: 'Document',
        version: '1.0.0',
        installed_at: '2024-01-09T12:00:00',
        enabled: true,
      },
    ];
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장', '앱');
    const tab = screen.getByTestId('apps-tab');
    await waitFor(() => expect(tab.querySelectorAll('.app-card').length).toBe(3));
    expect(within(tab).getByText('설치된 앱 (1)')).toBeInTheDocument();
    await user.type(within(tab).getByPlaceholderText('앱 검색...'), 'sync');
    expect([...tab.querySelectorAll('.app-card')].map((c) => c.dataset.app)).toEqual([
      'app_notion',
    ]);
    await user.clear(within(tab).getByPlaceholderText('앱 검색...'));
    await user.click(within(tab).getByRole('button', { name: 'Workflow' }));
    expect([...tab.querySelectorAll('.app-card')].map((c) => c.dataset.app)).toEqual([
      'app_zapier',
    ]);
  });
});

describe('OAuth', () => {
  it('the secret travels only as the command argument; fields empty, form closes, service appears', async () => {
    const shell = ecosystemShell();
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장', 'OAuth');
    await user.click(screen.getByRole('button', { name: 'Github' }));
    expect(screen.getByText('GITHUB 설정')).toBeInTheDocument();
    const secret = 'sec-ret-한글-42';
    await user.type(screen.getByLabelText('Client ID'), 'client-1');
    await user.click(screen.getByRole('button', { name: '설정 저장' }));
    expect(boxes.texts()).toEqual(['Client ID와 Secret을 모두 입력하세요.']);
    expect(screen.getByLabelText('Client Secret')).toHaveAttribute('type', 'password');
    await user.type(screen.getByLabelText('Client Secret'), secret);
    await user.click(screen.getByRole('button', { name: '설정 저장' }));
    await waitFor(() =>
      expect(boxes.texts().at(-1)).toBe('✅ GITHUB OAuth 설정이 완료되었습니다.'),
    );
    expect(shell.invoked('setup_oauth').map((r) => r.args)).toEqual([
      { service: 'github', clientId: 'client-1', clientSecret: secret },
    ]);
    expect(await screen.findByText('연결된 OAuth 서비스')).toBeInTheDocument();
    expect(screen.getByText('CONNECTED')).toBeInTheDocument();
    expect(screen.queryByTestId('oauth-form')).toBeNull();
    // Nowhere else: no other native request, no backend request, no storage, no page text.
    const elsewhere = shell.requests.filter((r) => r.cmd !== 'setup_oauth');
    expect(JSON.stringify(elsewhere)).not.toContain(secret);
    expect(JSON.stringify(backend.requests)).not.toContain(secret);
    expect(JSON.stringify({ ...localStorage })).not.toContain(secret);
    expect(document.body.innerHTML).not.toContain(secret);
    // The configured tile now does nothing.
    await user.click(screen.getByRole('button', { name: /Github/ }));
    expect(screen.queryByTestId('oauth-form')).toBeNull();
  });

  it('a configured service shows scopes and its date; its tile does not open the form', async () => {
    const shell = ecosystemShell();
    shell.state.oauth = [
      {
        id: 'oauth_slack',
        service: 'slack',
        status: 'connected',
        created_at: '2024-03-05T10:00:00Z',
        scopes: ['chat:write', 'users:read'],
      },
    ];
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장', 'OAuth');
    const card = (await screen.findByText('SLACK')).closest('.oauth-card');
    expect(within(card).getByText('chat:write')).toBeInTheDocument();
    expect(
      within(card).getByText(
        `설정: ${new Date('2024-03-05T10:00:00Z').toLocaleDateString('ko-KR')}`,
      ),
    ).toBeInTheDocument();
    const slackTile = document.querySelector('.oauth-tile[data-service="slack"]');
    expect(slackTile).toHaveTextContent('설정됨');
    await user.click(slackTile);
    expect(screen.queryByTestId('oauth-form')).toBeNull();
  });

  it('a failed set-up is alerted with the command error and keeps the form', async () => {
    ecosystemShell({
      commands: {
        setup_oauth: () => {
          throw 'OAuth 설정 실패: ValueError: empty\n';
        },
      },
    });
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await openTab(user, '확장', 'OAuth');
    await user.click(screen.getByRole('button', { name: 'Notion' }));
    await user.type(screen.getByLabelText('Client ID'), 'id');
    await user.type(screen.getByLabelText('Client Secret'), 's');
    await user.click(screen.getByRole('button', { name: '설정 저장' }));
    await waitFor(() =>
      expect(boxes.texts()).toEqual(['OAuth 설정 실패: OAuth 설정 실패: ValueError: empty\n']),
    );
    expect(screen.getByTestId('oauth-form')).toBeInTheDocument();
  });
});

describe('texts', () => {
  it.each([
    ['ko', '지능형 에이전트의 프로젝트와 기술 생태계를 관리합니다.', '프로젝트'],
    ['en', 'Manage intelligent agent projects and technical ecosystem.', 'Projects'],
    [
      'ja',
      'インテリジェントエージェントのプロジェクトと技術エコシステムを管理します。',
      'プロジェクト',
    ],
    ['zh', '管理智能代理项目和技术生态系统。', '项目'],
    ['xx', '지능형 에이전트의 프로젝트와 기술 생태계를 관리합니다.', '프로젝트'],
  ])('%s: subtitle and the first tab', (language, subtitle, first) => {
    ecosystemShell();
    render(
      <LanguageContext.Provider value={language}>
        <EcosystemView />
      </LanguageContext.Provider>,
    );
    expect(screen.getByText('ULVO Ecosystem')).toBeInTheDocument();
    expect(screen.getByText(subtitle)).toBeInTheDocument();
    expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual([
      first,
      ' 분석',
      ' 생산성 도구',
      ' 확장',
    ]);
  });
});

describe('web mode (no desktop shell)', () => {
  it('lists load empty; a change alerts the shell failure', async () => {
    const boxes = spyBoxes();
    const user = userEvent.setup({ delay: null });
    render(<EcosystemView />);
    await waitFor(() =>
      expect(console.error).toHaveBeenCalledWith(
        '[Ecosystem] get_projects failed:',
        SHELL_UNAVAILABLE,
      ),
    );
    await user.click(screen.getByText('새 프로젝트 추가'));
    await waitFor(() =>
      expect(boxes.texts()).toEqual([`프로젝트 추가 실패: ${SHELL_UNAVAILABLE}`]),
    );
    await openTab(user, '확장', 'OAuth');
    await user.click(screen.getByRole('button', { name: 'Slack' }));
    await user.type(screen.getByLabelText('Client ID'), 'id');
    await user.type(screen.getByLabelText('Client Secret'), 's');
    await user.click(screen.getByRole('button', { name: '설정 저장' }));
    await waitFor(() => expect(boxes.texts().at(-1)).toBe(`OAuth 설정 실패: ${SHELL_UNAVAILABLE}`));
  });
});
