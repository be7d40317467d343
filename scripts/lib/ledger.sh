# Sourced by the save harnesses: SQL over a save's entries table for its money ledger.
# The ledger keeps its latest entries in slots "moneyLedger<slot>" (slot below the count of
# entries) and the sum of older ones in "moneyLedgerCarried".
ledger_sum_sql="(coalesce((SELECT value FROM entries WHERE key = 'moneyLedgerCarried'), 0) +
  coalesce((SELECT sum(value) FROM entries WHERE key GLOB 'moneyLedger[0-9]*' AND key NOT GLOB '*reason'
    AND CAST(substr(key, 12) AS INTEGER) < coalesce((SELECT value FROM entries WHERE key = 'moneyLedgerCount'), 0)), 0))"
balance_sql="coalesce((SELECT value FROM entries WHERE key = 'playerMoneyAmount'), 0)"
