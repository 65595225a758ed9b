// Voice in web mode: answers are read aloud through a local fake of the text-to-speech service,
// named by the page's test-only origin key; the service key never reaches local storage.
import { after, before, beforeEach, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { once, EventEmitter } from 'node:events';
import { createServer } from 'node:http';
import { pageTestSession } from './support.mjs';

const session = pageTestSession();
let page;
let tts;

const SPEECH_DEADLINE_MS = 20_000;

// The fake service: records every request, says so, and answers a few bytes (not real audio: the
// page's playback fails quietly, which is what it does with a bad answer).
function startFakeTts() {
  const requests = [];
  const arrivals = new EventEmitter();
  const server = createServer((req, res) => {
    const cors = {
      'Access-Control-Allow-Origin': '*',
      'Access-Control-Allow-Headers': 'content-type, xi-api-key',
      'Access-Control-Allow-Methods': 'GET, POST, OPTIONS',
    };
    if (req.method === 'OPTIONS') {
      res.writeHead(204, cors).end();
      return;
    }
    let body = '';
    req.on('data', (chunk) => (body += chunk));
    req.on('end', () => {
      requests.push({ method: req.method, path: req.url, key: req.headers['xi-api-key'], body });
      arrivals.emit('request');
      res
        .writeHead(200, { ...cors, 'Content-Type': 'audio/mpeg' })
        .end(Buffer.from([0xff, 0xfb, 0x90, 0x00]));
    });
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}`,
        requests,
        arrivals,
        close: () => new Promise((r) => server.close(r)),
      }),
    );
  });
}

before(async () => {
  tts = await startFakeTts();
});

after(async () => {
  await tts?.close();
});

beforeEach(async () => {
  page = await session.openSignedIn(
    { email: 'voice@example.com', username: 'voice', password: 'secret123' },
    {
      beforeSignIn: (gate) =>
        gate.evaluate((origin) => localStorage.setItem('ulvo_test_tts_origin', origin), tts.url),
    },
  );
});

// The requests once the service has had `count` of them; fails at the deadline.
async function ttsRequests(count) {
  const signal = AbortSignal.timeout(SPEECH_DEADLINE_MS);
  while (tts.requests.length < count) await once(tts.arrivals, 'request', { signal });
  return tts.requests;
}

describe('speech output', () => {
  it('reads the answer aloud with the key and voice from the settings window, only in output mode', async () => {
    await page.locator('.profile').first().click();
    await page.getByText('음성 출력 (ElevenLabs)').click();
    await page.getByLabel('ElevenLabs API 키').fill('sk-voice-secret');
    await page.getByLabel('음성 ID').fill('voice-42');
    await page.locator('.settings-apply').click();
    await page.getByLabel('닫기').click();

    const box = page.getByPlaceholder('커리큘럼 입력하세요 (Shift+Enter로 줄바꿈)');
    await box.fill('첫 질문');
    await box.press('Enter');
    const unspoken = await (
      await page.waitForFunction(
        () => JSON.parse(localStorage.getItem('ulvo_chat_history') ?? '[]')[0]?.response,
      )
    ).jsonValue();

    // off → input → output; the visualizer covers the window while voice is on, so the second press
    // goes to the button directly.
    await page.getByTitle('음성 입력 활성화').click();
    await page.getByTitle('음성 출력으로 전환').dispatchEvent('click');
    await page.getByTestId('voice-visualizer').getByText('음성 출력 중...').waitFor();
    await box.fill('둘째 질문');
    await box.press('Enter');
    await page.getByText('둘째 질문').first().waitFor();
    // Whatever the page speaks comes in the order of the answers: had it spoken the first one
    // while the voice was off, that would be the first request.
    const [request] = await ttsRequests(1);
    assert.equal(request.method, 'POST');
    assert.equal(request.path, '/v1/text-to-speech/voice-42');
    assert.equal(request.key, 'sk-voice-secret');
    const body = JSON.parse(request.body);
    assert.deepEqual(Object.keys(body), ['text', 'model_id', 'voice_settings']);
    assert.equal(body.model_id, 'eleven_monolingual_v1');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('ulvo_chat_history')));
    assert.equal(body.text, stored[0].response);
    assert.notEqual(body.text, unspoken, 'spoke the answer given while the voice was off');
    assert.equal(tts.requests.length, 1);

    const storage = await page.evaluate(() => JSON.stringify({ ...localStorage }));
    assert.ok(!storage.includes('sk-voice-secret'), 'the service key is in local storage');
    const logged = session.browser.consoleLines.map((l) => l.text).join('\n');
    assert.ok(!logged.includes('sk-voice-secret'), 'the service key was logged');

    // Escape ends voice mode.
    await page.keyboard.press('Escape');
    await page.getByTestId('voice-visualizer').waitFor({ state: 'detached' });
  });
});
