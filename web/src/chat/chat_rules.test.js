// The chat flow's rules as tables: relevance, the prompt's quoted parts, personas, reading an answer,
// the shell word, app control, the source filters.
import { execFileSync } from 'node:child_process';
import { describe, expect, it, vi } from 'vitest';
import { isRelevant, keywordsOf, searchTextOf, searchWeb } from './search.js';
import { chatPrompt } from './prompt.js';
import { PERSONAS, engineIdOf, labelOf } from './personas.js';
import { appControlScript, jsonContent, readAnswer } from './answer_text.js';
import { shellWord } from './shell_word.js';
import {
  APP_CONTROL_OFF,
  appControlAvailability,
  appControlCommand,
  applyAnswerPatch,
  runAppControl,
} from './answer_actions.js';
import { isListedSource, urlLabel } from './SourceCitations.jsx';
import { isPresentationRequest, presentationTexts } from './handle_command.js';

describe('relevance of a search result', () => {
  it.each([
    // text, title, snippet, relevant
    ['react hooks tutorial', 'React Hooks', 'intro', true], // 2 of 3 needed: 1 → max(1, 1) = 1; has 2
    ['react hooks tutorial guide', 'React', 'nothing else', false], // 4 keywords need 2, has 1
    ['react hooks tutorial guide', 'React', 'a hooks guide', true], // title and snippet together: 3
    ['react react', 'React', '', true], // each listed keyword counts; k = 2 needs 1
    ['ab cd ef', 'ab cd ef', 'ab cd ef', false], // every word two characters or shorter: no keywords
    ['Rust', 'RUST book', '', true], // case does not matter
    ['rust  lang', 'lang', '', true], // split at single blanks: the empty word is dropped
    ['서울 날씨 알려줘', '서울 날씨', '', false], // Korean two-syllable words are too short
    ['서울날씨 알려주세요', '서울날씨 정보', '', true],
    ['one keyword', 'KEYWORD here', null, true], // a missing snippet reads as empty
  ])('%j vs %j / %j → %s', (text, title, snippet, relevant) => {
    expect(isRelevant({ title, snippet }, keywordsOf(text))).toBe(relevant);
  });

  it('the search block numbers the relevant results', () => {
    expect(
      searchTextOf([
        { title: 'A', snippet: 'a' },
        { title: 'B', snippet: 'b' },
      ]),
    ).toBe('\n\n[웹 검색 결과]\n1. A\n   a\n\n2. B\n   b');
  });

  it.each([
    ['no results', [], { searchText: '', sources: [] }],
    ['none relevant', [{ title: 'x', snippet: 'y' }], { searchText: '', sources: [] }],
    [
      'only the relevant ones',
      [
        { title: 'vitest guide', snippet: 's1' },
        { title: 'other', snippet: 's2' },
      ],
      {
        searchText: '\n\n[웹 검색 결과]\n1. vitest guide\n   s1',
        sources: [{ title: 'vitest guide', snippet: 's1' }],
      },
    ],
  ])('searchWeb: %s', async (_name, results, outcome) => {
    vi.spyOn(console, 'log').mockImplementation(() => {});
    const search = vi.fn(async () => results);
    expect(await searchWeb('vitest guide', { search })).toEqual(outcome);
    expect(search).toHaveBeenCalledWith('vitest guide');
  });
});

describe('chat protocol prompt', () => {
  const quoted = [
    '[ULVO CHAT PROTOCOL v2.1 - 극도의 정확성]',
    '당신은 ULVO Intelligence Platform의 Chat 모드 에이전트입니다.',
    '정확성과 신뢰성이 무엇보다 중요합니다.',
    '[STEP 1: 질문 해석]',
    '[STEP 2: 정보 수집]',
    '[STEP 3: 답변 생성]',
    '[CRITICAL VALIDATION]',
    '❌ 절대 금지:',
    '✅ 반드시 포함:',
    '[RESPONSE STRUCTURE]',
    '📝 핵심 답변 (1-3문장)',
    '📌 설명 (필요시만)',
    '🔗 출처 (검색 사용 시)',
    '⚠️ 주의 사항 (필요시)',
    '정보를 찾을 수 없습니다',
  ];

  it('holds the quoted lines in order, the text quoted after the marker', () => {
    const prompt = chatPrompt('질문 "그대로"', '');
    let at = -1;
    for (const part of quoted) {
      const found = prompt.indexOf(part, at + 1);
      expect(found, part).toBeGreaterThan(at);
      at = found;
    }
    expect(prompt.startsWith('[ULVO CHAT PROTOCOL v2.1 - 극도의 정확성]\n\n')).toBe(true);
    expect(prompt).toContain('\n---\n[사용자 질문]\n"질문 "그대로""\n\n');
  });

  it.each([
    [
      'with results',
      '\n\n[웹 검색 결과]\n1. t\n   s',
      [
        '웹 검색 결과를 활용합니다:',
        '[웹 검색 결과]',
        '📌 검색 결과 기반 원칙:',
        '검색 결과에 따르면',
      ],
      ['검색 결과가 없으므로'],
    ],
    [
      'without',
      '',
      [
        '검색 결과가 없으므로 신중하게 답변하세요:',
        '이 질문은 [이유]로 해석하기 어렵습니다',
        '죄송하지만, 이 주제에 대한 정보를 찾을 수 없습니다',
        '일반적으로 알려진 바에 따르면...',
      ],
      ['웹 검색 결과를 활용합니다:'],
    ],
  ])('step 2 %s', (_name, searchText, present, absent) => {
    const prompt = chatPrompt('q', searchText);
    for (const part of present) expect(prompt).toContain(part);
    for (const part of absent) expect(prompt).not.toContain(part);
  });
});

describe('personas', () => {
  it('seven personas on two tabs, five engine ids', () => {
    expect(PERSONAS.map((p) => [p.id, p.tab, p.tag, p.label, p.engine])).toEqual([
      ['ULVO-Brenvik', 'core', 'Execution', 'Fast & Creative', 'ulvo-brenvik'],
      ['ULVO-Vemmel', 'core', 'Architecture', 'Deep Context', 'ulvo-vemmel'],
      ['ULVO-Oskand', 'core', 'Logic', 'Secure Logic', 'ulvo-oskand'],
      ['Halvetra', 'extended', 'Logic & Analysis', 'Logic & Analysis', 'ulvo-vemmel'],
      ['Moravel', 'extended', 'Emotional AI', 'Emotional AI', 'ulvo-brenvik'],
      ['Quellor', 'extended', '3D Design', '3D Design', 'ulvo-quellor'],
      ['Dravik', 'extended', 'Data Graph', 'Data Graph', 'ulvo-dravik'],
    ]);
    expect(new Set(PERSONAS.map((p) => p.engine)).size).toBe(5);
    expect([labelOf('???'), engineIdOf('???')]).toEqual(['???', 'ulvo-brenvik']);
  });
});

describe('reading an answer', () => {
  it.each([
    ['marker lines go', '[TOKEN_UPDATE: 1, 2]\n안녕\n[TOKENS_FINAL: 1, 2, 3]', '안녕'],
    ['a marker further in stays', 'a [TOKEN_UPDATE: 1] b', 'a [TOKEN_UPDATE: 1] b'],
    [
      'hidden tag lines',
      '[Router] x\n[MCP Server] y\n[AWS] z\n[검색 제공자] g\n[포트 번호] 8\nkept',
      'kept',
    ],
    ['a tag further in is shown', 'line with [Router] inside', 'line with [Router] inside'],
    ['trimmed, line breaks kept', '\n  one\n\ntwo  \n', 'one\n\ntwo'],
    ['JSON content and tokens', JSON.stringify({ content: '본문', tokens: 12 }), '본문'],
    [
      'JSON with zero tokens stays JSON',
      JSON.stringify({ content: '본문', tokens: 0 }),
      JSON.stringify({ content: '본문', tokens: 0 }),
    ],
    [
      'JSON with empty content stays JSON',
      JSON.stringify({ content: '', tokens: 3 }),
      JSON.stringify({ content: '', tokens: 3 }),
    ],
    [
      'JSON with false tokens stays JSON',
      JSON.stringify({ content: 'c', tokens: false }),
      JSON.stringify({ content: 'c', tokens: false }),
    ],
    ['markup is text', '<b>bold</b> <script>x()</script>', '<b>bold</b> <script>x()</script>'],
  ])('%s', (_name, answer, shown) => {
    expect(readAnswer(answer).shown).toBe(shown);
  });

  it('the JSON rule reads the whole answer before marker lines are dropped', () => {
    expect(jsonContent('{"content":"c","tokens":1}\n[TOKENS_FINAL: 1,2,3]')).toBeNull();
  });

  it.each([
    ['<<<< APP_CONTROL\ntell app "Finder" to activate\n>>>>', 'tell app "Finder" to activate'],
    ['<<<< APP_CONTROL   \n  say "hi"  \n>>>> trailing', 'say "hi"'],
    ['<<<< APP_CONTROL say 1>>>>\n<<<< APP_CONTROL say 2\n>>>>', 'say 1'],
    ['<<<< APP_CONTROL\nline 1\nline 2\n>>>>', 'line 1\nline 2'],
    ['<<<< APP_CONTROL\nno end', ''],
    ['no block', ''],
  ])('app-control script of %j', (text, script) => {
    expect(appControlScript(text)).toBe(script);
  });

  it('patch and app control found together; the actions get the text without markers', () => {
    const answer =
      'x\n[TOKEN_UPDATE: 1, 2]\n<<<< SEARCH\na\n====\nb\n>>>> REPLACE\n<<<< APP_CONTROL\nbeep\n>>>>';
    const read = readAnswer(answer);
    expect([read.hasPatch, read.hasAppControl, read.script]).toEqual([true, true, 'beep']);
    expect(read.text).toBe(
      'x\n<<<< SEARCH\na\n====\nb\n>>>> REPLACE\n<<<< APP_CONTROL\nbeep\n>>>>',
    );
  });
});

describe('one shell word', () => {
  // Each text goes through a real sh and must come back unchanged.
  it.each([
    ['plain', 'hello world'],
    ['single quote', "it's"],
    ['backtick', 'a `date` b'],
    ['dollar', 'cost $HOME $(id)'],
    ['newline', 'line 1\nline 2'],
    ['backslash', "a\\b\\'"],
    ['only quotes', "'''"],
    ['empty', ''],
  ])('%s', (_name, text) => {
    const word = shellWord(text);
    expect(execFileSync('sh', ['-c', `printf %s ${word}`], { encoding: 'utf8' })).toBe(text);
  });

  it('app control and attachment commands', () => {
    expect(appControlCommand("say 'hi'")).toBe("osascript -e 'say '\\''hi'\\'''");
    expect(shellWord('/tmp/a b.txt')).toBe("'/tmp/a b.txt'");
  });
});

describe('answer actions', () => {
  const shell = (answers) => {
    const calls = [];
    const invoke = vi.fn(async (name, args) => {
      calls.push([name, args]);
      const answer = answers[name];
      if (answer instanceof Error) throw answer;
      if (answer?.throws !== undefined) throw answer.throws; // the shell rejects with a text
      return typeof answer === 'function' ? answer(args) : answer;
    });
    return { calls, invoke, alert: vi.fn(), inShell: () => true };
  };

  it.each([
    [
      'lines joined',
      { apply_patch: ['a.txt 패치됨', 'b.txt 패치됨'] },
      'a.txt 패치됨\nb.txt 패치됨',
    ],
    ['a failure', { apply_patch: { throws: '패치 실패: 없음' } }, '오류: 패치 실패: 없음'],
    ['no list', { apply_patch: null }, '오류: 패치 결과 목록을 읽을 수 없습니다'],
  ])('applyAnswerPatch: %s', async (_name, answers, shown) => {
    const deps = shell(answers);
    await applyAnswerPatch('<<<< SEARCH ...', deps);
    expect(deps.calls).toEqual([['apply_patch', { responseText: '<<<< SEARCH ...' }]]);
    expect(deps.alert).toHaveBeenCalledWith(shown);
  });

  it.each([
    ['switch on, output', true, 'ok\n', '실행 결과:\nok\n', true],
    ['switch on, no output', true, '', '명령이 완료되었습니다.', true],
    [
      'switch on, failure',
      true,
      new Error('osascript: not found'),
      '제어 실패: osascript: not found',
      true,
    ],
    ['switch off', false, '', `제어 실패: ${APP_CONTROL_OFF}`, false],
    ['no settings', undefined, '', `제어 실패: ${APP_CONTROL_OFF}`, false],
  ])('runAppControl: %s', async (_name, enabled, output, shown, ran) => {
    const deps = shell({
      load_config: { enableOmniControl: enabled },
      execute_terminal_command: output,
    });
    await runAppControl("say '$HOME'", deps);
    expect(deps.alert).toHaveBeenCalledWith(shown);
    const terminal = deps.calls.filter(([name]) => name === 'execute_terminal_command');
    expect(terminal).toEqual(
      ran ? [['execute_terminal_command', { command: `osascript -e 'say '\\''$HOME'\\'''` }]] : [],
    );
  });

  // Each row ends with the commands asked of the shell: none in a browser.
  it.each([
    ['in a browser', false, {}, 'desktop-only', []],
    ['switch on', true, { load_config: { enableOmniControl: true } }, 'on', ['load_config']],
    ['switch off', true, { load_config: { enableOmniControl: false } }, 'off', ['load_config']],
    ['switch not set', true, { load_config: {} }, 'off', ['load_config']],
    ['settings unreadable', true, { load_config: { throws: '설정 오류' } }, 'off', ['load_config']],
  ])('app control availability %s: %s', async (_name, inShell, answers, availability, asked) => {
    const deps = { ...shell(answers), inShell: () => inShell };
    expect(await appControlAvailability(deps)).toBe(availability);
    expect(deps.calls.map(([name]) => name)).toEqual(asked);
  });

  it('in web mode nothing runs and nothing claims it did', async () => {
    const deps = { ...shell({}), inShell: () => false };
    await runAppControl('beep', deps);
    await applyAnswerPatch('x', deps);
    expect(deps.invoke).not.toHaveBeenCalled();
    expect(deps.alert.mock.calls.map(([t]) => t)).toEqual([
      expect.stringMatching(/^제어 실패: .*웹 모드/),
      expect.stringMatching(/^오류: .*웹 모드/),
    ]);
  });
});

describe('sources', () => {
  it.each([
    ['Rust 검색 결과', false],
    ['Search results for rust', false],
    ['Google 검색', false],
    ['Google Rust', true],
    ['Wikipedia 검색: Rust', false],
    ['Rust - Wikipedia', true],
    ['', true],
  ])('title %j listed: %s', (title, listed) => {
    expect(isListedSource({ title })).toBe(listed);
  });

  it.each([
    ['x'.repeat(80), 'x'.repeat(80)],
    ['x'.repeat(81), `${'x'.repeat(80)}...`],
    [undefined, ''],
  ])('url label of %#', (url, label) => {
    expect(urlLabel(url)).toBe(label);
  });
});

describe('presentation', () => {
  it.each([
    ['발표 자료 만들어줘', true],
    ['슬라이드 10장', true],
    ['프레젠테이션', true],
    ['프리젠테이션 부탁', true],
    ['presentation please', false],
    ['프로젝트 설명', false],
  ])('%s → %s', (text, yes) => {
    expect(isPresentationRequest(text)).toBe(yes);
  });

  it('texts', () => {
    expect(presentationTexts.working).toBe(
      '⏳ 프레젠테이션 생성 중...\n\n이 과정은 약 30초 소요됩니다.',
    );
    expect(presentationTexts.preparing(7)).toBe('📥 파일 준비 중...\n\n📊 7개 슬라이드');
    expect(presentationTexts.done(7)).toBe(
      '✅ 완료!\n\n📊 7개 슬라이드\n📁 파일이 다운로드되었습니다\n\n회의/미팅에서 바로 사용할 수 있습니다!',
    );
    expect(presentationTexts.failed('boom')).toBe('❌ 프레젠테이션 생성 실패: boom');
    expect(presentationTexts.downloadFailed('bad')).toBe('❌ 다운로드 실패: bad');
  });
});
