// Deterministic answer texts: queries, web search, generators and analysis, all derived from the input.
import { createHash } from 'node:crypto';
import { buildPptx } from './pptx.mjs';

export function digest(...parts) {
  return createHash('sha256').update(JSON.stringify(parts)).digest('hex');
}

// A stable pick from a list, driven by a digest and a salt index.
function pick(list, hex, salt = 0) {
  const n = parseInt(hex.slice((salt * 4) % 56, ((salt * 4) % 56) + 8), 16);
  return list[n % list.length];
}

function round(n, digits) {
  const f = 10 ** digits;
  return Math.round(n * f) / f;
}

function fmt(n) {
  return String(round(n, 4));
}

const ENGINE_NAMES = {
  'ulvo-brenvik': 'ULVO-Brenvik',
  'ulvo-vemmel': 'ULVO-Vemmel',
  'ulvo-oskand': 'ULVO-Oskand',
  'ulvo-quellor': 'ULVO-Quellor',
  'ulvo-dravik': 'ULVO-Dravik',
};

export function engineName(model) {
  return ENGINE_NAMES[model] ?? model;
}

// Queries arrive wrapped in a long protocol text; the user's own words sit quoted after this marker.
const QUESTION_MARKER = '[사용자 질문]';

export function extractQuestion(prompt) {
  const at = prompt.lastIndexOf(QUESTION_MARKER);
  if (at >= 0) {
    const rest = prompt.slice(at + QUESTION_MARKER.length).trimStart();
    if (rest.startsWith('"')) {
      const end = rest.indexOf('"\n\n', 1);
      const inner = end > 0 ? rest.slice(1, end) : rest.slice(1).split('\n')[0].replace(/"$/, '');
      if (inner.trim()) return inner.trim();
    }
  }
  const plain = prompt.trim();
  return plain.length > 200 ? `${plain.slice(0, 200)}…` : plain;
}

function wordsOf(text) {
  return text.match(/[\p{L}\p{N}_]+/gu) ?? [];
}

// Seconds a fresh (uncached) answer is reported to take: stable per input, between 0.25 and 1.75.
export function freshExecutionTime(query, model) {
  const hex = digest('time', query, model);
  return round(0.25 + (parseInt(hex.slice(0, 6), 16) % 1500) / 1000, 3);
}

export const CACHED_EXECUTION_TIME = 0.002;

// Numbered entries of the search block that the caller pastes into its prompt.
function countSearchResults(prompt) {
  const at = prompt.indexOf('[웹 검색 결과]');
  if (at < 0) return 0;
  let count = 0;
  for (const line of prompt.slice(at).split('\n').slice(1)) {
    if (/^\d+\. /.test(line)) count++;
    else if (/^(\[|📌|⚠️)/.test(line)) break;
  }
  return count;
}

export function vexilAnswer(query, model) {
  const question = extractQuestion(query);
  const hex = digest('vexil', query, model);
  const lines = [
    '📝 핵심 답변',
    `${engineName(model)} 엔진이 질문 "${question}"에 대한 답변을 준비했습니다.`,
    pick(
      [
        '질문의 핵심을 먼저 정리한 뒤 단계별로 설명합니다.',
        '관련 개념을 간단히 요약하고 실행 가능한 방법을 제시합니다.',
        '주요 고려 사항을 나누어 차례대로 살펴봅니다.',
      ],
      hex,
    ),
    '',
    '📌 설명',
    `- 질문 길이: ${[...question].length}자, 단어 ${wordsOf(question).length}개`,
    `- 참조 번호: ${hex.slice(0, 8)}`,
  ];
  const sources = countSearchResults(query);
  if (sources > 0) {
    lines.push('', '🔗 출처', `- 웹 검색 결과 ${sources}건을 참고했습니다.`);
  }
  return lines.join('\n');
}

export function agentAnswer(agentType, model, query) {
  const question = extractQuestion(query);
  const hex = digest('agent', agentType, model, query);
  const who = agentType === 'local' ? `로컬 엔진 ${engineName(model)}` : `${agentType}/${model}`;
  return [
    `${who} 응답:`,
    `질문 "${question}"을(를) 받았습니다.`,
    pick(
      ['요청을 분석해 핵심 답변을 정리했습니다.', '관련 정보를 요약해 드립니다.', '단계별 해결 방법을 제안합니다.'],
      hex,
    ),
    `(참조 ${hex.slice(0, 8)})`,
  ].join('\n');
}

const SEARCH_SOURCES = ['ULVO Docs', 'Dev Journal', 'Tech Weekly', 'Open Wiki', 'Q&A Forum'];
const SEARCH_ANGLES = ['개요와 핵심 개념', '실전 가이드', '자주 묻는 질문', '비교와 분석', '최신 동향'];

export function searchResults(query, limit) {
  const hex = digest('search', query);
  const title = query.length > 80 ? `${query.slice(0, 80)}…` : query;
  const results = [];
  for (let i = 0; i < limit; i++) {
    const itemHex = digest('search-item', query, i);
    const item = {
      title: `${title} - ${SEARCH_ANGLES[i % SEARCH_ANGLES.length]}`,
      snippet: `${query} 에 관한 자료 ${i + 1}: ${pick(
        ['기본 개념과 사용 예를 정리합니다.', '단계별 절차와 주의점을 설명합니다.', '여러 방법의 장단점을 비교합니다.'],
        itemHex,
      )}`,
      url: `https://docs.example.com/articles/${hex.slice(0, 12)}-${i + 1}`,
      source: SEARCH_SOURCES[i % SEARCH_SOURCES.length],
    };
    // Every other result carries a date so both shapes occur.
    if (i % 2 === 0) {
      const day = new Date(Date.UTC(2024, 0, 1) + (parseInt(itemHex.slice(0, 6), 16) % 366) * 86400000);
      item.date = day.toISOString().slice(0, 10);
    }
    results.push(item);
  }
  return results;
}

const STYLE_SUFFIX = {
  vibrant: 'vibrant colors, high contrast, dynamic lighting, highly detailed',
  photorealistic: 'photorealistic, 85mm lens, natural lighting, sharp focus, ultra-detailed',
  painting: 'oil painting, visible brush strokes, rich texture, classical composition',
  anime: 'anime style, clean line art, cel shading, expressive colors',
  sketch: 'pencil sketch, monochrome, hatching, hand-drawn lines',
};
export const IMAGE_STYLES = Object.keys(STYLE_SUFFIX);

export function imagePrompt(prompt, style) {
  return `${prompt.trim()}, ${STYLE_SUFFIX[style]}`;
}

export const AUDIENCES = { team: '팀', client: '클라이언트', executive: '경영진', public: '대중', investor: '투자자' };
const SECTION_TITLES = [
  '배경',
  '목표',
  '현황 분석',
  '핵심 전략',
  '실행 계획',
  '일정',
  '필요 자원',
  '위험 요소와 대응',
  '기대 효과',
  '성과 지표',
];
const BULLET_POOL = [
  '핵심 과제를 명확히 정의합니다',
  '우선순위에 따라 단계적으로 추진합니다',
  '측정 가능한 지표로 진행 상황을 확인합니다',
  '관련 부서와 역할을 분담합니다',
  '주요 위험을 미리 점검합니다',
  '빠른 검증으로 방향을 조정합니다',
];

function contextLines(fileContent) {
  return fileContent
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter((l) => l && !/^=== .* ===$/.test(l))
    .slice(0, 5)
    .map((l) => (l.length > 80 ? `${l.slice(0, 80)}…` : l));
}

export function presentation({ topic, audience, numSlides, fileContent }) {
  const hex = digest('presentation', topic, audience, numSlides, fileContent);
  const slides = [{ title: topic, bullets: [`대상: ${AUDIENCES[audience]}`, `슬라이드 ${numSlides}장`] }];
  const middle = Math.max(numSlides - 2, 0);
  for (let i = 0; i < middle; i++) {
    if (i === 0 && fileContent) {
      slides.push({ title: '참고 자료', bullets: contextLines(fileContent) });
      continue;
    }
    const title = SECTION_TITLES[i % SECTION_TITLES.length];
    const bullets = [0, 1, 2].map((k) => `${topic}: ${pick(BULLET_POOL, digest(hex, i, k))}`);
    slides.push({ title: `${i + 1}. ${title}`, bullets });
  }
  if (numSlides >= 2) {
    slides.push({ title: '요약 및 다음 단계', bullets: [`${topic} 핵심 요약`, '질의응답'] });
  }
  const bytes = buildPptx(slides);
  return {
    slides_count: slides.length,
    filename: `presentation_${hex.slice(0, 8)}.pptx`,
    file_size_kb: round(bytes.length / 1024, 1),
    pptx_base64: bytes.toString('base64'),
  };
}

export const CODE_LANGUAGES = ['python', 'javascript', 'typescript', 'java', 'cpp', 'rust'];

// Comment text must not be able to end the comment or splice the next line into it.
function commentLines(task, prefix, language) {
  return task
    .split(/\r\n|[\r\n\u0085\u2028\u2029]/)
    .map((line) => line.replace(/[\u0000-\u0008\u000b-\u001f\u007f]/g, ''))
    .map((line) => (language === 'java' ? line.replace(/\\/g, '\\\\') : line))
    .map((line) => (line.endsWith('\\') ? `${line} .` : line))
    .map((line) => `${prefix} ${line}`.trimEnd())
    .join('\n');
}

function identifierWords(task, hex) {
  const words = (task.toLowerCase().match(/[a-z0-9]+/g) ?? []).slice(0, 4);
  return words.length ? words : ['task', hex.slice(0, 6)];
}

export function code(task, language) {
  const hex = digest('code', task, language);
  const words = identifierWords(task, hex);
  const snake = `solve_${words.join('_')}`;
  const camel = `solve${words.map((w) => w[0].toUpperCase() + w.slice(1)).join('')}`;
  switch (language) {
    case 'python':
      return `${commentLines(task, '#', language)}


def ${snake}(items):
    """Return the non-empty items, trimmed."""
    return [item.strip() for item in items if item.strip()]


if __name__ == "__main__":
    print(${snake}(["alpha", " ", "beta "]))
`;
    case 'javascript':
      return `${commentLines(task, '//', language)}

function ${camel}(items) {
  return items.map((item) => item.trim()).filter((item) => item.length > 0);
}

console.log(${camel}(['alpha', ' ', 'beta ']));
`;
    case 'typescript':
      return `${commentLines(task, '//', language)}

export function ${camel}(items: string[]): string[] {
  return items.map((item) => item.trim()).filter((item) => item.length > 0);
}

console.log(${camel}(['alpha', ' ', 'beta ']));
`;
    case 'java':
      return `${commentLines(task, '//', language)}
import java.util.List;
import java.util.stream.Collectors;

public class Solution {
    public static List<String> ${camel}(List<String> items) {
        return items.stream().map(String::trim).filter(s -> !s.isEmpty()).collect(Collectors.toList());
    }

    public static void main(String[] args) {
        System.out.println(${camel}(List.of("alpha", " ", "beta ")));
    }
}
`;
    case 'cpp':
      return `${commentLines(task, '//', language)}
#include <iostream>
#include <string>
#include <vector>

std::vector<std::string> ${snake}(const std::vector<std::string>& items) {
    std::vector<std::string> out;
    for (const auto& item : items) {
        const auto first = item.find_first_not_of(" \\t");
        if (first == std::string::npos) continue;
        const auto last = item.find_last_not_of(" \\t");
        out.push_back(item.substr(first, last - first + 1));
    }
    return out;
}

int main() {
    for (const auto& s : ${snake}({"alpha", " ", "beta "})) std::cout << s << '\\n';
}
`;
    case 'rust':
      return `${commentLines(task, '//', language)}

fn ${snake}(items: &[&str]) -> Vec<String> {
    items
        .iter()
        .map(|item| item.trim())
        .filter(|item| !item.is_empty())
        .map(String::from)
        .collect()
}

fn main() {
    println!("{:?}", ${snake}(&["alpha", " ", "beta "]));
}
`;
    default:
      throw new Error(`unsupported language ${language}`);
  }
}

export const DOC_TYPES = { markdown: 'md', html: 'html', pdf: 'pdf' };
export const DOC_LENGTHS = { short: 3, medium: 5, long: 8 };
const DOC_SECTIONS = ['개요', '배경', '핵심 개념', '주요 구성 요소', '활용 사례', '모범 사례', '위험과 대응', '향후 전망'];
const DOC_SENTENCES = [
  '이 절에서는 기본 원리와 용어를 정리합니다.',
  '실무에서 자주 만나는 상황을 예로 들어 설명합니다.',
  '도입할 때 확인해야 할 점을 순서대로 제시합니다.',
  '장점과 한계를 함께 살펴봅니다.',
];

function htmlEscape(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}

export function documentContent(topic, docType, length) {
  const hex = digest('document', topic, docType, length);
  const titles = [...DOC_SECTIONS.slice(0, DOC_LENGTHS[length]), '결론'];
  const sections = titles.map((title, i) => ({
    title: `${i + 1}. ${title}`,
    body: `${topic}의 ${title}: ${pick(DOC_SENTENCES, digest(hex, i))}`,
  }));
  let content;
  if (docType === 'markdown') {
    content = [`# ${topic}`, '', ...sections.flatMap((s) => [`## ${s.title}`, '', s.body, ''])].join('\n');
  } else if (docType === 'html') {
    const t = htmlEscape(topic);
    content = [
      '<!DOCTYPE html>',
      '<html lang="ko">',
      `<head><meta charset="utf-8"><title>${t}</title></head>`,
      '<body>',
      `<h1>${t}</h1>`,
      ...sections.map((s) => `<h2>${htmlEscape(s.title)}</h2>\n<p>${htmlEscape(s.body)}</p>`),
      '</body>',
      '</html>',
      '',
    ].join('\n');
  } else {
    // The answer carries text only; "pdf" gets the plain-text body meant for a PDF page layout.
    content = [topic, '='.repeat(Math.min([...topic].length, 60)), '', ...sections.flatMap((s) => [s.title, s.body, ''])].join('\n');
  }
  return { content, filename: `document_${hex.slice(0, 8)}.${DOC_TYPES[docType]}` };
}

export const ANALYSIS_TYPES = ['summary', 'trend', 'sentiment', 'statistical'];
const POSITIVE = ['good', 'great', 'excellent', 'happy', 'love', 'like', 'success', '좋', '훌륭', '만족', '행복', '최고', '성공', '증가'];
const NEGATIVE = ['bad', 'poor', 'terrible', 'sad', 'hate', 'fail', '나쁘', '불만', '실패', '최악', '문제', '감소', '싫'];

function countOccurrences(text, needles) {
  let n = 0;
  for (const needle of needles) n += text.split(needle).length - 1;
  return n;
}

export function analyze(data, type) {
  const numbers = (data.match(/-?\d+(?:\.\d+)?/g) ?? []).map(Number);
  const words = wordsOf(data);
  const lines = data.split(/\r?\n/).filter((l) => l.trim()).length;
  switch (type) {
    case 'summary': {
      const counts = new Map();
      for (const w of words) counts.set(w.toLowerCase(), (counts.get(w.toLowerCase()) ?? 0) + 1);
      const top = [...counts].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1)).slice(0, 5);
      return {
        summary: `${lines}줄, 단어 ${words.length}개, 숫자 ${numbers.length}개`,
        analysis: ['자주 나온 단어:', ...top.map(([w, c]) => `- ${w}: ${c}회`)].join('\n'),
      };
    }
    case 'trend': {
      if (numbers.length < 2) {
        return { summary: '추세를 계산할 숫자가 부족합니다 (2개 이상 필요).', analysis: `숫자 ${numbers.length}개` };
      }
      const n = numbers.length;
      const meanX = (n - 1) / 2;
      const meanY = numbers.reduce((a, b) => a + b, 0) / n;
      let num = 0;
      let den = 0;
      numbers.forEach((y, x) => {
        num += (x - meanX) * (y - meanY);
        den += (x - meanX) ** 2;
      });
      const slope = num / den;
      const direction = slope > 0 ? '상승' : slope < 0 ? '하락' : '보합';
      const first = numbers[0];
      const last = numbers[n - 1];
      const change = first === 0 ? 'N/A' : `${fmt(((last - first) / Math.abs(first)) * 100)}%`;
      return {
        summary: `${direction} 추세 (기울기 ${fmt(slope)})`,
        analysis: [`값 ${n}개`, `처음: ${fmt(first)}`, `마지막: ${fmt(last)}`, `변화율: ${change}`, `기울기: ${fmt(slope)}`].join('\n'),
      };
    }
    case 'sentiment': {
      const lower = data.toLowerCase();
      const pos = countOccurrences(lower, POSITIVE);
      const neg = countOccurrences(lower, NEGATIVE);
      const score = pos + neg === 0 ? 0 : (pos - neg) / (pos + neg);
      const label = score > 0.2 ? '긍정' : score < -0.2 ? '부정' : '중립';
      return {
        summary: `${label} (점수 ${fmt(score)})`,
        analysis: [`긍정 표현: ${pos}개`, `부정 표현: ${neg}개`, `점수: ${fmt(score)} (-1 ~ 1)`].join('\n'),
      };
    }
    case 'statistical': {
      if (numbers.length === 0) {
        return { summary: '숫자를 찾을 수 없습니다.', analysis: `단어 ${words.length}개, 숫자 0개` };
      }
      const sorted = [...numbers].sort((a, b) => a - b);
      const n = sorted.length;
      const sum = sorted.reduce((a, b) => a + b, 0);
      const mean = sum / n;
      const median = n % 2 ? sorted[(n - 1) / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
      const std = Math.sqrt(sorted.reduce((a, v) => a + (v - mean) ** 2, 0) / n);
      return {
        summary: `숫자 ${n}개, 평균 ${fmt(mean)}`,
        analysis: [
          `개수: ${n}`,
          `합계: ${fmt(sum)}`,
          `평균: ${fmt(mean)}`,
          `중앙값: ${fmt(median)}`,
          `최소: ${fmt(sorted[0])}`,
          `최대: ${fmt(sorted[n - 1])}`,
          `표준편차: ${fmt(std)}`,
        ].join('\n'),
      };
    }
    default:
      throw new Error(`unsupported analysis ${type}`);
  }
}
