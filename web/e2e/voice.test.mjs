// Voice in web mode, clicked with Chromium's real pointer: the voice layer covers the window with
// only the voice button above it, leaving voice input stops recognition and sends nothing it still
// hears, a recognition error is readable on the layer, and answers are read aloud through a local
// fake of the text-to-speech service, named by the page's test-only origin key; the service key
// never reaches local storage. The web view's recognizer is a stand-in the tests drive.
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

// Put in place of the browser's own recognizer (the page looks it up each time voice input starts):
// records the recognitions the page makes, and lets the test deliver a heard sentence or an error
// as a real one would.
function installRecognitionStandIn() {
  class StandInRecognition {
    constructor() {
      this.starts = 0;
      this.stops = 0;
      window.__recognitions.push(this);
    }
    start() {
      this.starts += 1;
      setTimeout(() => this.onstart?.(), 0);
    }
    stop() {
      this.stops += 1;
      setTimeout(() => this.onend?.(), 0);
    }
    hear(transcript) {
      this.onresult?.({
        resultIndex: 0,
        results: [Object.assign([{ transcript }], { isFinal: true })],
      });
    }
    fail(code) {
      this.onerror?.({ error: code });
      this.onend?.();
    }
  }
  window.__recognitions = [];
  window.SpeechRecognition = StandInRecognition;
  window.webkitSpeechRecognition = StandInRecognition;
}

beforeEach(async () => {
  page = await session.openSignedIn(
    { email: 'voice@example.com', username: 'voice', password: 'secret123' },
    {
      beforeSignIn: async (gate) => {
        await gate.evaluate(
          (origin) => localStorage.setItem('ulvo_test_tts_origin', origin),
          tts.url,
        );
        await gate.evaluate(installRecognitionStandIn);
      },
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

    // off → input → output, the second press on the voice button above the voice layer.
    await page.getByTitle('음성 입력 활성화').click();
    await page.getByTitle('음성 출력으로 전환').click();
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

const layer = () => page.getByTestId('voice-visualizer');

// Starts voice input with a real click and waits until the page's new recognizer has started;
// yields that recognizer's index.
async function startListening() {
  const index = await page.evaluate(() => window.__recognitions.length);
  await page.getByTitle('음성 입력 활성화').click();
  await layer().getByText('음성 입력 중...').waitFor();
  await page.waitForFunction((i) => window.__recognitions[i]?.starts === 1, index);
  return index;
}

// The centre of what `locator` shows, in the page's coordinates.
async function centre(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// What the page hit-tests at a point: the voice layer, the voice button, or something else.
function hitAt({ x, y }) {
  return page.evaluate(
    ([px, py]) => {
      const hit = document.elementFromPoint(px, py);
      if (hit?.closest('.voice-button')) return 'voice button';
      if (hit?.closest('[data-testid=voice-visualizer]')) return 'voice layer';
      return hit?.className || hit?.tagName || null;
    },
    [x, y],
  );
}

describe('voice input', () => {
  it('covers the window with only the voice button above it; real clicks cycle input → output → off', async () => {
    const workspace = await centre(page.getByRole('button', { name: 'Workspace' }));
    const profile = await centre(page.locator('.profile'));
    const voiceButton = await centre(page.locator('.voice-button'));
    const index = await startListening();
    const viewport = page.viewportSize();
    assert.deepEqual(await layer().boundingBox(), {
      x: 0,
      y: 0,
      width: viewport.width,
      height: viewport.height,
    });
    assert.equal(await hitAt(workspace), 'voice layer');
    assert.equal(await hitAt(profile), 'voice layer');
    assert.equal(await hitAt(voiceButton), 'voice button');

    await page.getByTitle('음성 출력으로 전환').click();
    await layer().getByText('음성 출력 중...').waitFor();
    assert.equal(await page.evaluate((i) => window.__recognitions[i].stops, index), 1);
    await page.getByTitle('음성 비활성화').click();
    await layer().waitFor({ state: 'detached' });
    await page.getByTitle('음성 입력 활성화').waitFor();
  });

  it('leaving by Escape, a click on the layer or the voice button stops recognition; a sentence it still delivers is not sent', async () => {
    const leaves = [
      ['Escape', () => page.keyboard.press('Escape')],
      [
        'a click where the sidebar item "Workspace" is',
        async () => {
          const { x, y } = await centre(page.getByRole('button', { name: 'Workspace' }));
          await page.mouse.click(x, y);
        },
      ],
      // Last: it leaves voice on, in mode "output".
      ['the voice button', () => page.getByTitle('음성 출력으로 전환').click()],
    ];
    for (const [how, leave] of leaves) {
      const index = await startListening();
      await leave();
      await page.waitForFunction((i) => window.__recognitions[i].stops === 1, index);
      await page.evaluate((i) => window.__recognitions[i].hear('늦게 들린 문장'), index);
      // A heard sentence goes into the box at once when it is taken: the box stays empty.
      assert.equal(await page.getByRole('textbox').inputValue(), '', how);
      // The chat view is still the one shown: the click did not reach the sidebar behind the layer.
      assert.equal(await page.locator('.greeting').count(), 1, how);
      const sent = (await session.backend.requests()).filter(
        (r) => !r.path.startsWith('/api/auth/'),
      );
      assert.deepEqual(sent, [], how);
      assert.equal(await page.evaluate(() => localStorage.getItem('ulvo_chat_history')), null, how);
    }
  });

  it('a recognition error is readable on the layer, which says that listening stopped', async () => {
    const index = await startListening();
    await page.evaluate((i) => window.__recognitions[i].fail('not-allowed'), index);
    const error = layer().getByRole('alert');
    await error.waitFor();
    assert.equal(
      await error.textContent(),
      '음성 인식 오류: 마이크 권한이 거부되었습니다. 브라우저 설정에서 마이크 권한을 허용해주세요.',
    );
    await layer().getByText('음성 인식이 중지되었습니다').waitFor();
    assert.equal(await layer().getByText('음성 입력 중...').count(), 0);
    // Drawn on top, whole, inside the window.
    const box = await error.boundingBox();
    const viewport = page.viewportSize();
    assert.ok(box.x >= 0 && box.y >= 0, JSON.stringify(box));
    assert.ok(box.x + box.width <= viewport.width && box.y + box.height <= viewport.height);
    const hit = await page.evaluate(
      ({ x, y }) => {
        const e = document.elementFromPoint(x, y);
        return e?.closest('[role=alert]') !== null;
      },
      await centre(error),
    );
    assert.ok(hit, 'the error is covered');
    // The mode stays "input" until the user leaves it.
    await page.getByTitle('음성 출력으로 전환').waitFor();
  });
});
