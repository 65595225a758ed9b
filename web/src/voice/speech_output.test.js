import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeShell } from '../test/fake_shell.js';
import { FakeKeyring, LOCKED_KEYRING_TEXT, lockedKeyringOps } from '../test/fake_keyring.js';

// The voice modules read the bridge's live bindings: load them fresh for each shell set-up.
async function voiceModules() {
  vi.resetModules();
  const bridge = await import('../shell/bridge.js');
  await bridge.loadBridge();
  return {
    settings: await import('./speech_settings.js'),
    output: await import('./speech_output.js'),
    service: await import('./tts_service.js'),
    debug: await import('./debug_tools.js'),
  };
}

function answer(status, body, statusText = '') {
  const bytes = typeof body === 'string' ? new TextEncoder().encode(body) : body;
  return {
    ok: status >= 200 && status < 300,
    status,
    statusText,
    json: async () => JSON.parse(new TextDecoder().decode(bytes)),
    arrayBuffer: async () => bytes.buffer.slice(0),
  };
}

let logs;
beforeEach(() => {
  logs = [];
  for (const level of ['log', 'warn', 'error', 'info']) {
    vi.spyOn(console, level).mockImplementation((...args) => logs.push(args.map(String).join(' ')));
  }
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('speaking an answer', () => {
  it('sends no request without a service key', async () => {
    const fetch = vi.fn();
    vi.stubGlobal('fetch', fetch);
    const { output } = await voiceModules();
    await output.speak('안녕하세요');
    expect(fetch).not.toHaveBeenCalled();
  });

  it('posts the text with the voice, model and settings, then plays the bytes', async () => {
    const fetch = vi.fn(async () => answer(200, new Uint8Array([1, 2, 3])));
    vi.stubGlobal('fetch', fetch);
    const played = [];
    class FakeContext {
      destination = {};
      async decodeAudioData(buffer) {
        played.push(buffer.byteLength);
        return { duration: 1 };
      }
      createBufferSource() {
        return { connect() {}, start: () => played.push('start') };
      }
      async close() {}
    }
    vi.stubGlobal('AudioContext', FakeContext);
    const { output, settings } = await voiceModules();
    await settings.saveSpeechSettings({ key: 'secret-key', voiceId: 'voice/../x?y' });
    await output.speak('답변');
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe('https://api.elevenlabs.io/v1/text-to-speech/voice%2F..%2Fx%3Fy');
    expect(init.method).toBe('POST');
    expect(init.headers).toEqual({
      'Content-Type': 'application/json',
      'xi-api-key': 'secret-key',
    });
    expect(JSON.parse(init.body)).toEqual({
      text: '답변',
      model_id: 'eleven_monolingual_v1',
      voice_settings: { stability: 0.5, similarity_boost: 0.75 },
    });
    expect(played).toEqual([3, 'start']);
    expect(logs.join('\n')).not.toContain('secret-key');
  });

  it.each([
    [
      'detail.message',
      answer(401, '{"detail":{"message":"invalid key"}}', 'Unauthorized'),
      'TTS API Error: invalid key',
    ],
    [
      'no detail',
      answer(500, '{"error":1}', 'Internal Server Error'),
      'TTS API Error: Internal Server Error',
    ],
    ['no JSON', answer(502, 'bad gateway', 'Bad Gateway'), 'TTS API Error: Bad Gateway'],
  ])('an error answer with %s is logged and never thrown', async (_name, response, text) => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => response),
    );
    const { output, settings } = await voiceModules();
    await settings.saveSpeechSettings({ key: 'k', voiceId: '' });
    await expect(output.speak('x')).resolves.toBeUndefined();
    expect(logs.some((line) => line.startsWith('[TTS] API Error:') && line.endsWith(text))).toBe(
      true,
    );
  });

  it('a network failure is logged as a conversion failure', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))),
    );
    const { output, settings } = await voiceModules();
    await settings.saveSpeechSettings({ key: 'k' });
    await expect(output.speak('x')).resolves.toBeUndefined();
    expect(logs.some((line) => line.startsWith('[TTS] Conversion failed:'))).toBe(true);
  });

  it('falls back to an audio element when no audio context can be made', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => answer(200, new Uint8Array([9]))),
    );
    vi.stubGlobal('AudioContext', undefined);
    const made = [];
    class FakeAudio {
      constructor(url) {
        made.push(url);
      }
      play() {
        return Promise.resolve();
      }
    }
    vi.stubGlobal('Audio', FakeAudio);
    const revoke = vi.spyOn(URL, 'revokeObjectURL').mockImplementation(() => {});
    vi.spyOn(URL, 'createObjectURL').mockImplementation(() => 'blob:tts-1');
    const { output, settings } = await voiceModules();
    await settings.saveSpeechSettings({ key: 'k' });
    await output.speak('x');
    expect(made).toEqual(['blob:tts-1']);
    expect(revoke).not.toHaveBeenCalled();
  });
});

describe('the service address', () => {
  it.each([
    [null, 'https://api.elevenlabs.io'],
    ['http://127.0.0.1:9911', 'http://127.0.0.1:9911'],
    ['http://localhost:9911/path', 'http://localhost:9911'],
    ['http://[::1]:9911', 'http://[::1]:9911'],
    ['https://evil.example', 'https://api.elevenlabs.io'],
    ['http://127.0.0.1.evil.example', 'https://api.elevenlabs.io'],
    ['not a url', 'https://api.elevenlabs.io'],
  ])('test origin %s gives %s', async (override, origin) => {
    const { service } = await voiceModules();
    if (override !== null) localStorage.setItem(service.TEST_ORIGIN_KEY, override);
    expect(service.serviceOrigin()).toBe(origin);
  });
});

describe('keeping the key and voice id', () => {
  it('in the shell both live in the credential store, never in local storage', async () => {
    const ring = new FakeKeyring();
    installFakeShell({ shell: ring.ops });
    const { settings } = await voiceModules();
    await settings.saveSpeechSettings({ key: ' sk-1 ', voiceId: 'v2' });
    expect(Object.fromEntries(ring)).toEqual({ tts_api_key: 'sk-1', tts_voice_id: 'v2' });
    expect(localStorage.length).toBe(0);
    await expect(settings.readSpeechSettings()).resolves.toEqual({ key: 'sk-1', voiceId: 'v2' });
    await settings.saveSpeechSettings({ key: '', voiceId: '' });
    expect(ring.size).toBe(0);
    await expect(settings.readSpeechSettings()).resolves.toEqual({
      key: '',
      voiceId: settings.DEFAULT_VOICE_ID,
    });
  });

  it('a failing store rejects the save and reads fall back to memory without logging the key', async () => {
    installFakeShell({ shell: lockedKeyringOps });
    const { settings } = await voiceModules();
    await expect(settings.saveSpeechSettings({ key: 'sk-secret', voiceId: 'v' })).rejects.toBe(
      LOCKED_KEYRING_TEXT,
    );
    await expect(settings.readSpeechSettings()).resolves.toEqual({
      key: 'sk-secret',
      voiceId: 'v',
    });
    expect(logs.join('\n')).not.toContain('sk-secret');
  });
});

describe('debug tools', () => {
  it('installs the global once with its three lines', async () => {
    const { debug } = await voiceModules();
    debug.installDebugTools();
    debug.installDebugTools();
    expect(Object.keys(window.__ULVO_DEBUG__)).toEqual(['testElevenLabs', 'listVoices']);
    expect(logs.filter((l) => l.startsWith('🔧'))).toHaveLength(1);
    expect(logs).toContain('- listVoices(): List available voices');
  });

  it('lists voices with their ids and never logs the key', async () => {
    const fetch = vi.fn(async () =>
      answer(
        200,
        '{"voices":[{"name":"Rachel","voice_id":"21m"},{"name":"Adam","voice_id":"pN"}]}',
      ),
    );
    vi.stubGlobal('fetch', fetch);
    const { debug, settings } = await voiceModules();
    await settings.saveSpeechSettings({ key: 'sk-debug' });
    await debug.listVoices();
    expect(fetch.mock.calls[0][0]).toBe('https://api.elevenlabs.io/v1/voices');
    expect(logs).toEqual(
      expect.arrayContaining(['📋 Available Voices:', '- Rachel (ID: 21m)', '- Adam (ID: pN)']),
    );
    await debug.testElevenLabs();
    expect(logs.join('\n')).not.toContain('sk-debug');
  });

  it('testElevenLabs logs the error answer and stops', async () => {
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => answer(401, '{"detail":{"message":"bad"}}', 'Unauthorized')),
    );
    const { debug, settings } = await voiceModules();
    await settings.saveSpeechSettings({ key: 'k' });
    await debug.testElevenLabs();
    expect(logs).toContain('Response Status: 401');
    expect(logs.some((l) => l.startsWith('❌ ElevenLabs API Error:'))).toBe(true);
  });
});
