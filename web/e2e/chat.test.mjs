// Page flows of the chat in web mode: the built page against the stand-in backend in Chromium.
import { beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { pageTestSession } from './support.mjs';

const session = pageTestSession();
let page;

const KIM = { email: 'kim@example.com', username: 'kim', password: 'secret123' };

beforeEach(async () => {
  page = await session.openSignedIn(KIM);
});

const box = () => page.getByRole('textbox');
const stored = () =>
  page.evaluate(() => JSON.parse(localStorage.getItem('ulvo_chat_history') ?? '[]'));
const chatRequests = async () =>
  (await session.backend.requests()).filter((r) => !r.path.startsWith('/api/auth/'));

async function send(text) {
  await box().fill(text);
  await box().press('Enter');
}

async function answered(count) {
  await page.waitForFunction(
    (n) => JSON.parse(localStorage.getItem('ulvo_chat_history') ?? '[]')[0]?.messages?.length === n,
    count,
  );
}

describe('chat', () => {
  it('searches, queries with the prompt, shows the answer and its sources, then a follow-up', async () => {
    await send('vitest 사용법 알려주세요');
    await answered(2);
    const [entry] = await stored();
    assert.equal(entry.title, 'vitest 사용법 알려주세요');
    assert.match(
      entry.response,
      /엔진이 질문 "vitest 사용법 알려주세요"에 대한 답변을 준비했습니다/,
    );
    assert.match(entry.response, /웹 검색 결과 5건을 참고했습니다/);
    await page.locator('.answer-text').filter({ hasText: '📝 핵심 답변' }).waitFor();
    const sources = page.getByTestId('source-citations');
    await sources.waitFor();
    assert.equal(await sources.locator('.source-item').count(), 5);
    const link = sources.getByRole('link').first();
    assert.match(await link.getAttribute('href'), /^https:\/\/docs\.example\.com\//);
    assert.equal(await link.getAttribute('target'), '_blank');

    const [search, query] = await chatRequests();
    assert.equal(search.path, '/api/search/web');
    assert.deepEqual(search.query, { query: 'vitest 사용법 알려주세요', limit: '5' });
    assert.equal(query.path, '/api/agent/vexil/query');
    assert.equal(query.body.model, 'ulvo-brenvik');
    assert.equal(query.body.use_cache, true);
    assert.match(query.body.query, /^\[ULVO CHAT PROTOCOL v2\.1 - 극도의 정확성\]/);

    await send('두 번째 질문입니다');
    await answered(4);
    const [followed] = await stored();
    assert.equal(followed.id, entry.id);
    assert.equal(followed.input, 'vitest 사용법 알려주세요');
    assert.match(followed.response, /두 번째 질문입니다/);
    assert.equal((await stored()).length, 1);
    assert.equal(await page.locator('.user-bubble').textContent(), 'vitest 사용법 알려주세요');
    await page.locator('.answer-text').filter({ hasText: '두 번째 질문입니다' }).waitFor();
  });

  it('falls back to the local agent when the query fails', async () => {
    await session.backend.fail({ path: '/api/agent/vexil/query', status: 503 });
    await send('fallback please');
    await answered(2);
    const [entry] = await stored();
    assert.match(entry.response, /^로컬 엔진 .* 응답:\n질문 "fallback please"/);
    const paths = (await chatRequests()).map((r) => `${r.path} ${r.status}`);
    assert.deepEqual(paths, [
      '/api/search/web 200',
      '/api/agent/vexil/query 503',
      '/api/agent/query 200',
    ]);
    const warnings = session.browser.consoleLines
      .filter((l) => l.type === 'warning')
      .map((l) => l.text);
    assert.ok(
      warnings.some((t) => t.includes('[CHAT] 기본 Ollama 엔드포인트로 폴백합니다.')),
      JSON.stringify(warnings),
    );
  });

  it('stores the connection failure answer when both queries fail, and with no backend at all', async () => {
    await session.backend.fail([
      { path: '/api/agent/vexil/query', status: 500 },
      { path: '/api/agent/query', status: 500 },
    ]);
    await send('both fail');
    await answered(2);
    assert.equal(
      (await stored())[0].response,
      '❌ 오류: API 연결 실패. Ollama 서버 상태를 확인해주세요.',
    );

    // No backend: every request of the send is refused by the network.
    await page.route(/:8000\//, (route) => route.abort('connectionrefused'));
    await page.getByRole('button', { name: '채팅' }).click();
    await send('no backend');
    await page.waitForFunction(
      () => JSON.parse(localStorage.getItem('ulvo_chat_history'))[0]?.input === 'no backend',
    );
    assert.match((await stored())[0].response, /^❌ 오류: /);
    assert.equal(await page.getByRole('button', { name: '전송' }).isDisabled(), false);
  });
});

describe('an answer on its way', () => {
  const entry = (title) => page.getByRole('button', { name: title, exact: true });
  const newConversation = () => page.getByRole('button', { name: '채팅', exact: true });
  const filed = (question) =>
    page.waitForFunction(
      (q) =>
        JSON.parse(localStorage.getItem('ulvo_chat_history') ?? '[]').some((c) =>
          (c.messages ?? []).some((m) => m.role === 'assistant' && m.content.includes(q)),
        ),
      question,
    );
  const twoFrames = () =>
    page.evaluate(
      () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
    );

  it('is shown under its own conversation, never under one chosen meanwhile', async () => {
    await send('첫째 대화');
    await answered(2);
    await newConversation().click();
    await send('둘째 대화');
    await answered(2);
    // Sent from the new-conversation view, then from a conversation; the answer's own
    // conversation is the one the send made, or the one it was sent from.
    for (const [question, openStart, own] of [
      ['느린 새 질문', () => newConversation().click(), '느린 새 질문'],
      ['느린 이어진 질문', () => entry('첫째 대화').click(), '첫째 대화'],
    ]) {
      await openStart();
      // The stand-in holds this one answer back, long enough to look at another conversation.
      await session.backend.fail({ path: '/api/agent/vexil/query', mode: 'delay', ms: 3000 });
      await send(question);
      await entry('둘째 대화').click();
      await filed(question);
      await twoFrames();
      assert.equal(await page.locator('.user-bubble').textContent(), '둘째 대화', question);
      assert.ok(!(await page.locator('.chat-column').textContent()).includes(question), question);
      assert.equal(await page.getByTestId('working-text').count(), 0, question);

      await entry(own).click();
      await page.locator('.answer-text').filter({ hasText: question }).waitFor();
      assert.equal(await page.getByTestId('working-text').count(), 0, question);
    }
  });
});

describe('app control', () => {
  it('in the browser, the box says that app control needs the desktop application', async () => {
    await session.backend.fail({
      path: '/api/agent/vexil/query',
      status: 200,
      body: { success: true, result: '앱을 제어합니다.\n<<<< APP_CONTROL\nbeep\n>>>>' },
    });
    await send('앱을 제어해 주세요');
    await page
      .getByTestId('app-control-off')
      .filter({ hasText: '앱 제어는 데스크톱 애플리케이션에서만 실행할 수 있습니다.' })
      .waitFor();
    assert.equal(await page.locator('.app-control-button').count(), 0);
  });
});

describe('presentation', () => {
  it('generates the deck and downloads it under its name; no conversation is added', async () => {
    const download = page.waitForEvent('download');
    await send('투자자용 발표 슬라이드 만들어줘');
    const file = await download;
    assert.match(file.suggestedFilename(), /\.pptx$/);
    const bytes = await readFile(await file.path());
    assert.equal(bytes.subarray(0, 2).toString('latin1'), 'PK');
    await page.getByTestId('working-text').filter({ hasText: '✅ 완료!' }).waitFor();
    assert.match(
      await page.getByTestId('working-text').textContent(),
      /📊 \d+개 슬라이드\n📁 파일이 다운로드되었습니다/,
    );
    assert.equal(await box().inputValue(), '');
    assert.deepEqual(await stored(), []);
    const [request] = await chatRequests();
    assert.equal(request.path, '/api/presentation/generate');
    assert.deepEqual(request.body, {
      topic: '투자자용 발표 슬라이드 만들어줘',
      audience: 'investor',
      num_slides: 10,
      file_content: '',
      use_file_context: false,
    });
  });

  it('shows the failure of a refused request', async () => {
    await session.backend.fail({ path: '/api/presentation/generate', status: 500 });
    await send('슬라이드 부탁해요');
    await page
      .getByTestId('working-text')
      .filter({ hasText: '❌ 프레젠테이션 생성 실패' })
      .waitFor();
    assert.equal(await box().inputValue(), '슬라이드 부탁해요');
  });
});
