// Security reports in the platform's report-file format, for the scan panel's tests.

export const findingsReport = {
  score: {
    score: 45,
    grade: 'F',
    recommendations: [
      'Move hard-coded secrets into environment variables.',
      'Upgrade vulnerable packages.',
    ],
  },
  secrets: {
    total_findings: 3,
    by_severity: { CRITICAL: 1, HIGH: 1, MEDIUM: 1, LOW: 0, INFO: 0 },
    findings: [
      { file: 'config/aws.py', line: 4, severity: 'CRITICAL', pattern: 'AWS Access Key' },
      { file: 'config/aws.py', line: 4, severity: 'MEDIUM', pattern: 'Generic API Key' },
      { file: 'deploy.sh', line: 12, severity: 'HIGH', pattern: 'GitHub Token' },
    ],
  },
  vulnerabilities: {
    total_vulnerabilities: 2,
    packages_checked: 7,
    vulnerabilities: [
      {
        id: 'CVE-2020-14343',
        package: 'pyyaml',
        version: '5.3',
        severity: 'CRITICAL',
        summary:
          'Arbitrary code execution in full_load through the FullLoader of untrusted YAML input files',
      },
      { id: 'CVE-2023-32681', package: 'requests', version: '2.25.0', severity: 'MEDIUM' },
    ],
  },
  aws: {
    total_findings: 1,
    mock: true,
    findings: [
      {
        service: 'S3',
        title: 'Bucket versioning disabled',
        description:
          'Mock finding: no AWS credentials are used by this scanner, so nothing in the account was looked at today.',
        severity: 'LOW',
      },
    ],
  },
  generated_at: '2026-12-17T09:30:00Z',
};

// After a patch: nothing left but the cloud findings, checked live.
export const cleanReport = {
  score: { score: 100, grade: 'A', recommendations: [] },
  secrets: { total_findings: 0, by_severity: {}, findings: [] },
  vulnerabilities: { total_vulnerabilities: 0, packages_checked: 7 },
  aws: {
    total_findings: 2,
    mock: false,
    findings: [
      { service: 'IAM', title: 'Root account used', severity: 'HIGH' },
      {
        service: 'EC2',
        title: 'Open SSH port',
        description: 'Port 22 open to 0.0.0.0/0',
        severity: 'MEDIUM',
      },
    ],
  },
  generated_at: '2026-12-17T10:00:00Z',
};

export const reportText = (report) => JSON.stringify(report, null, 2);
