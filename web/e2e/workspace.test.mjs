// Workspace mode and the picture view in web mode: the built page against the stand-in backend.
import { beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { pageTestSession } from './support.mjs';

const session = pageTestSession();
let page;

beforeEach(async () => {
  page = await session.openSignedIn({
    email: 'ws@example.com',
    username: 'ws',
    password: 'secret123',
  });
});

async function send(text) {
  const box = page.getByPlaceholder('커리큘럼 입력하세요 (Shift+Enter로 줄바꿈)');
  await box.fill(text);
  await box.press('Enter');
}

describe('workspace mode', () => {
  it('runs the four steps and shows the final answer of the query', async () => {
    await page.getByTitle('기능 추가').click();
    await page.getByRole('menuitem', { name: 'ULVO Workspace 활성화' }).click();
    await send('양자 컴퓨팅의 원리는 무엇인가');
    const steps = page.getByTestId('workflow-steps');
    await steps.waitFor();
    await page.getByTestId('agent-pool-panel').waitFor();
    await page.getByText('최종 결과').waitFor({ timeout: 20_000 });
    for (let n = 1; n <= 4; n += 1) {
      assert.match(await page.getByTestId(`step-${n}`).getAttribute('class'), /completed/);
    }
    const query = (await session.backend.requests()).find(
      (r) => r.path === '/api/agent/vexil/query',
    );
    assert.ok(query, 'the workspace query reached the backend');
    const final = await page.locator('.workflow-final-text').innerText();
    assert.ok(final.length > 0 && !final.startsWith('❌'), `final answer: ${final}`);

    // The decision checkpoint can be answered once.
    await page.getByText('단계 2: 계획').click();
    await page.getByTestId('option-path-standard').click();
    await page.getByTestId('option-path-standard').getByText('SELECTED').waitFor();
    assert.match(await page.getByTestId('option-path-aggressive').getAttribute('class'), /dimmed/);

    // The exchange is kept in the conversation list with the answer.
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ulvo_chat_history')));
    assert.equal(stored.length, 1);
    assert.equal(stored[0].response, final);
  });
});

describe('the picture view', () => {
  it('loads the picture module only when the Quellor persona needs it, then draws', async () => {
    const scripts = [];
    page.on('request', (request) => {
      if (request.resourceType() === 'script') scripts.push(new URL(request.url()).pathname);
    });
    await send('안녕하세요');
    await page.locator('.answer-bubble').waitFor();
    assert.ok(!scripts.some((s) => s.includes('ulvo_image_generator')), `scripts: ${scripts}`);

    await page.locator('.persona-badge').click();
    await page.getByRole('tab', { name: '확장 모델' }).click();
    await page.getByRole('option', { name: /Quellor/ }).click();
    await page.locator('.image-svg svg').waitFor();
    assert.equal(scripts.filter((s) => s.includes('ulvo_image_generator')).length, 1);
    await page.getByText('✨ Quellor 엔진으로 안녕하세요에 대한 이미지를 생성했습니다.').waitFor();
    assert.equal(await page.getByText('스타일: 풍경').count(), 1);
  });
});
