// The five generators against the stand-in backend: requests, success and failure texts, results,
// the shared busy flag; and the image gallery with its links and deletion.
import { describe, expect, it, vi } from 'vitest';
import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import EcosystemView from './EcosystemView.jsx';
import { PLACEHOLDER_PICTURE } from './ImageStudio.jsx';
import { slideCountOf } from './use_generators.js';
import {
  FLOW_TIMEOUT_MS,
  ecosystemShell,
  spyBoxes,
  standinBackendForFile,
} from '../test/ecosystem_fixture.js';

vi.setConfig({ testTimeout: FLOW_TIMEOUT_MS });

const backend = standinBackendForFile();

// Each generator: where it lives, its main input, what it sends, and what its success shows.
const GENERATORS = {
  image: {
    tabs: ['생산성 도구'],
    placeholder:
      '이미지를 설명하세요... (예: a beautiful futuristic city at sunset, cyberpunk style)',
    input: 'neon city',
    path: '/api/image/generate',
    body: { prompt: 'neon city', style: 'vibrant' },
    success: (data) => `✅ 이미지 프롬프트가 생성되었습니다!\n\n${data.prompt}`,
    prefix: '이미지 생성 실패: ',
    emptyText: '프롬프트를 입력하세요.',
  },
  presentation: {
    tabs: ['생산성 도구', '프레젠테이션'],
    placeholder: '예: 2024년 마케팅 전략',
    input: '분기 전략',
    path: '/api/presentation/generate',
    body: { topic: '분기 전략', audience: 'team', num_slides: 10 },
    success: (data) =>
      `✅ 프레젠테이션 생성 완료!\n${data.slides_count}개 슬라이드\n파일: ${data.filename}`,
    shown: (data) => [`📄 ${data.slides_count} 슬라이드`, `📦 ${data.file_size_kb} KB`],
    prefix: '프레젠테이션 생성 실패: ',
    emptyText: '주제를 입력하세요.',
  },
  code: {
    tabs: ['생산성 도구', '코드'],
    placeholder: '예: 사용자 인증 함수 작성',
    input: 'a function that adds two numbers and returns the sum',
    path: '/api/code/generate',
    body: { task: 'a function that adds two numbers and returns the sum', language: 'python' },
    success: (data) => `✅ 코드 생성 완료!\n언어: ${data.language}`,
    shown: (data) => [
      'a function that adds two numbers and returns the sum'.slice(0, 30) + '...',
      `💬 ${data.language}`,
      `${data.code.slice(0, 100)}...`,
    ],
    prefix: '코드 생성 실패: ',
    emptyText: '작업을 설명해주세요.',
  },
  document: {
    tabs: ['생산성 도구', '문서'],
    placeholder: '예: 클라우드 컴퓨팅 가이드',
    input: '클라우드 가이드',
    path: '/api/document/generate',
    body: { topic: '클라우드 가이드', doc_type: 'markdown', length: 'medium' },
    success: (data) => `✅ 문서 생성 완료!\n파일: ${data.filename}`,
    shown: (data) => ['클라우드 가이드', `📋 ${data.doc_type}`, `${data.content.slice(0, 80)}...`],
    prefix: '문서 생성 실패: ',
    emptyText: '주제를 입력하세요.',
  },
  analysis: {
    tabs: ['분석'],
    placeholder: '분석할 데이터를 입력하세요...',
    input: '1, 2, 3, 4',
    path: '/api/analysis/analyze',
    body: { data: '1, 2, 3, 4', analysis_type: 'summary' },
    success: (data) => `✅ 분석 완료!\n요약: ${data.summary}`,
    shown: (data) => [
      `📈 ${data.analysis_type}`,
      `데이터 크기: ${data.data_size} bytes`,
      `📝 ${data.summary}`,
    ],
    prefix: '분석 실패: ',
    emptyText: '분석할 데이터를 입력하세요.',
  },
};

async function showGenerator(name, shellOptions) {
  const shell = ecosystemShell(shellOptions);
  const boxes = spyBoxes();
  const user = userEvent.setup({ delay: null });
  render(<EcosystemView />);
  for (const tab of GENERATORS[name].tabs) await user.click(screen.getByRole('tab', { name: tab }));
  return { shell, boxes, user };
}

const button = (name) => document.querySelector(`[data-generate="${name}"]`);

async function answerOf(path, body) {
  const sent = backend.requests.filter((r) => r.path === path);
  expect(sent.map((r) => [r.url, r.method, r.body])).toEqual([
    [`http://127.0.0.1:8000${path}`, 'POST', body],
  ]);
  // The same request again, straight to the stand-in, gives the answer the view got (it is deterministic).
  const again = await fetch(sent[0].url, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  return again.json();
}

describe.each(Object.keys(GENERATORS))('the %s generator', (name) => {
  const g = GENERATORS[name];

  it('sends its inputs, alerts the success text, lists the result and empties its input', async () => {
    const { boxes, user } = await showGenerator(name);
    const field = screen.getByPlaceholderText(g.placeholder);
    expect(button(name)).toBeDisabled();
    await user.type(field, '   ');
    expect(button(name)).toBeDisabled();
    await user.clear(field);
    await user.type(field, g.input);
    await user.click(button(name));
    await waitFor(() => expect(boxes.texts().length).toBe(1));
    const data = await answerOf(g.path, g.body);
    expect(data.success).toBe(true);
    expect(boxes.texts()).toEqual([g.success(data)]);
    expect(field).toHaveValue('');
    // Page text is matched with its white space collapsed, as the page shows it.
    for (const text of g.shown?.(data) ?? []) {
      expect(screen.getByText(text.replace(/\s+/g, ' ').trim())).toBeInTheDocument();
    }
  });

  it.each([
    [
      'success false with a message',
      { status: 200, body: { success: false, message: '지원하지 않는 입력' } },
      () => '⚠️ 오류: 지원하지 않는 입력',
    ],
    [
      'success false without a message',
      { status: 200, body: { success: false } },
      () => '⚠️ 오류: Unknown error',
    ],
    [
      'an error status',
      { status: 500, reason: 'Internal Server Error' },
      (p) => `${p}API error: Internal Server Error`,
    ],
    ['a dropped connection', { mode: 'drop' }, (p) => `${p}fetch failed`],
  ])(
    '%s: alerted, nothing listed, the input kept and the buttons usable',
    async (_n, rule, text) => {
      await backend.fail({ path: g.path, ...rule });
      const { boxes, user } = await showGenerator(name);
      const field = screen.getByPlaceholderText(g.placeholder);
      await user.type(field, g.input);
      await user.click(button(name));
      await waitFor(() => expect(boxes.texts()).toEqual([text(g.prefix)]));
      expect(field).toHaveValue(g.input);
      expect(button(name)).toBeEnabled();
      expect(screen.queryByText(/^(📄|💬|📋|📈) /)).toBeNull();
    },
  );
});

describe('generators together', () => {
  it.each([
    ['10', 10],
    ['', null],
    ['7', 7],
    ['abc', null],
  ])('slide count %j is sent as %j', (text, value) => {
    expect(slideCountOf(text)).toBe(value);
  });

  it('an emptied slide count sends num_slides null', async () => {
    const { user } = await showGenerator('presentation');
    await user.clear(screen.getByLabelText('슬라이드 수'));
    await user.type(screen.getByPlaceholderText(GENERATORS.presentation.placeholder), 'x');
    await user.click(button('presentation'));
    await waitFor(() =>
      expect(backend.requests.some((r) => r.path === '/api/presentation/generate')).toBe(true),
    );
    expect(
      backend.requests.find((r) => r.path === '/api/presentation/generate').body.num_slides,
    ).toBeNull();
  });

  it('while one runs, every generator button and field is disabled, the analysis too', async () => {
    await backend.fail({ path: '/api/code/generate', mode: 'hang' });
    const { boxes, user } = await showGenerator('code');
    await user.type(screen.getByPlaceholderText(GENERATORS.code.placeholder), 'task');
    await user.click(button('code'));
    expect(await screen.findByText('생성 중...')).toBeInTheDocument();
    expect(screen.getByPlaceholderText(GENERATORS.code.placeholder)).toBeDisabled();
    expect(screen.getByLabelText('프로그래밍 언어')).toBeDisabled();
    // The inputs typed elsewhere before cannot start a second run either.
    await user.click(screen.getByRole('tab', { name: '이미지' }));
    expect(button('image')).toBeDisabled();
    expect(screen.getByPlaceholderText(GENERATORS.image.placeholder)).toBeDisabled();
    await user.click(screen.getByRole('tab', { name: '분석' }));
    expect(button('analysis')).toBeDisabled();
    expect(screen.getByText('분석 중...')).toBeInTheDocument();
    // The held request ends in a failure: the flag clears.
    await backend.reset();
    await waitFor(() => expect(boxes.texts()).toEqual(['코드 생성 실패: fetch failed']));
    expect(screen.getByRole('button', { name: '분석' })).toBeInTheDocument();
    expect(screen.getByPlaceholderText(GENERATORS.analysis.placeholder)).toBeEnabled();
  });
});

describe('the image gallery', () => {
  const history = [
    {
      id: 'img_2',
      prompt: 'http picture',
      model: 'dalle',
      image_url: 'https://images.example/2.png',
      status: 'completed',
      created_at: '2024-05-01T09:00:00Z',
      quality: 'hd',
      style: 'anime',
      size: '1024x1024',
    },
    {
      id: 'img_1',
      prompt: 'script address',
      model: 'stable-diffusion',
      image_url: 'javascript:alert(1)',
      status: 'completed',
      created_at: '2024-04-01T09:00:00Z',
      quality: null,
      style: null,
      size: '512x512',
    },
    {
      id: 'img_0',
      prompt: 'inline svg',
      model: 'huggingface',
      image_url: 'data:image/svg+xml;utf8,<svg xmlns="http://www.w3.org/2000/svg"/>',
      status: 'completed',
      created_at: '2024-03-01T09:00:00Z',
      quality: null,
      style: null,
      size: '512x512',
    },
  ];

  it('empty: the invitation text', async () => {
    await showGenerator('image');
    expect(await screen.findByText('생성된 이미지가 없습니다')).toBeInTheDocument();
    expect(
      screen.getByText(
        'DALL-E 3, Stable Diffusion, 또는 HuggingFace를 사용하여 이미지를 생성해보세요!',
      ),
    ).toBeInTheDocument();
  });

  it('cards: "열기" only for http and https; unsafe or prompt addresses show the placeholder', async () => {
    const images = history.map((i) => ({ ...i }));
    await showGenerator('image', { commands: { get_image_history: () => images } });
    expect(await screen.findByText('생성 이력 (3)')).toBeInTheDocument();
    const card = (id) => document.querySelector(`[data-image="${id}"]`);
    expect(within(card('img_2')).getByRole('link', { name: '열기' })).toHaveAttribute(
      'href',
      'https://images.example/2.png',
    );
    expect(within(card('img_2')).getByRole('link', { name: '열기' })).toHaveAttribute(
      'target',
      '_blank',
    );
    expect(within(card('img_2')).getByText('품질: hd')).toBeInTheDocument();
    expect(within(card('img_2')).getByText('스타일: anime')).toBeInTheDocument();
    expect(within(card('img_2')).getByText('DALLE')).toBeInTheDocument();
    expect(within(card('img_1')).queryByRole('link')).toBeNull();
    expect(card('img_1').querySelector('img')).toHaveAttribute('src', PLACEHOLDER_PICTURE);
    expect(within(card('img_1')).queryByText(/^품질:/)).toBeNull();
    expect(within(card('img_0')).queryByRole('link')).toBeNull();
    expect(card('img_0').querySelector('img').getAttribute('src')).toMatch(
      /^data:image\/svg\+xml;utf8,/,
    );
    expect(document.querySelector('a[href^="javascript:"]')).toBeNull();
  });

  it('a prompt entry from the generator shows the placeholder picture, its labels and no link', async () => {
    const { user } = await showGenerator('image');
    await user.selectOptions(screen.getByLabelText('모델'), 'huggingface');
    await user.selectOptions(screen.getByLabelText('품질'), 'ultra');
    await user.selectOptions(screen.getByLabelText('스타일'), 'sketch');
    await user.type(screen.getByPlaceholderText(GENERATORS.image.placeholder), 'a cat');
    await user.click(button('image'));
    const card = (await screen.findByText('a cat', { selector: '.gallery-prompt' })).closest(
      '.gallery-card',
    );
    expect(card.querySelector('img')).toHaveAttribute('src', PLACEHOLDER_PICTURE);
    expect(within(card).getByText('HUGGINGFACE')).toBeInTheDocument();
    expect(within(card).getByText('품질: ultra')).toBeInTheDocument();
    expect(within(card).getByText('스타일: sketch')).toBeInTheDocument();
    expect(within(card).queryByRole('link')).toBeNull();
    expect(backend.requests.find((r) => r.path === '/api/image/generate').body).toEqual({
      prompt: 'a cat',
      style: 'sketch',
    });
  });

  it('delete asks first; yes deletes by id and drops the card; a failure is alerted', async () => {
    const images = history.map((i) => ({ ...i }));
    let fail = false;
    const { shell, boxes, user } = await showGenerator('image', {
      commands: {
        get_image_history: () => images,
        delete_image: () => {
          if (fail) throw '이미지 삭제 실패';
          return null;
        },
      },
    });
    await screen.findByText('생성 이력 (3)');
    const remove = (id) =>
      within(document.querySelector(`[data-image="${id}"]`)).getByRole('button', {
        name: '이미지 삭제',
      });
    window.confirm.mockReturnValueOnce(false);
    await user.click(remove('img_2'));
    expect(window.confirm).toHaveBeenCalledWith('이 이미지를 삭제하시겠습니까?');
    expect(shell.invoked('delete_image')).toEqual([]);
    await user.click(remove('img_2'));
    await waitFor(() => expect(boxes.texts()).toEqual(['✅ 이미지가 삭제되었습니다.']));
    expect(shell.invoked('delete_image').map((r) => r.args)).toEqual([{ imageId: 'img_2' }]);
    expect(screen.getByText('생성 이력 (2)')).toBeInTheDocument();
    fail = true;
    await user.click(remove('img_1'));
    await waitFor(() => expect(boxes.texts().at(-1)).toBe('이미지 삭제 실패: 이미지 삭제 실패'));
    expect(screen.getByText('생성 이력 (2)')).toBeInTheDocument();
  });
});
